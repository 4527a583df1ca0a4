#include "ui/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace orvex::ui {

namespace {

// Shows dialog and returns the file chosen, or nothing when it was cancelled.
std::optional<QString> ChosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Asks for a file to keep using, starting at current: save mode lets a new name be typed, and
// an existing file is used as it is, so nothing asks before replacing it.
std::optional<QString> ChooseFileToUse(QWidget* parent, const QString& caption, const QStringList& filters,
    const QString& defaultSuffix, const QString& current)
{
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!current.isEmpty())
        dialog.selectFile(current);
    return ChosenFile(dialog);
}

} // namespace

OpenDialog::OpenDialog(QObject* parent)
    // Qt's own dialog matches the pattern in any letter case.
    : QObject(parent)
    , m_filter(QStringLiteral("Kiss files (*.kss)"))
{
    setObjectName(QStringLiteral("openDialog"));
}

std::optional<QString> OpenDialog::execute(QWidget* parent)
{
    if (std::optional<std::optional<QString>> answer = take())
        return *answer;
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name, so that a typed name of a missing file reaches the open handler.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(m_filter);
    return ChosenFile(dialog);
}

SaveDialog::SaveDialog(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("saveDialog"));
}

std::optional<QString> SaveDialog::execute(
    QWidget* parent, const QString& caption, const QString& suggested, const QStringList& filters)
{
    m_lastSuggested = suggested;
    if (std::optional<std::optional<QString>> answer = take())
        return *answer;
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectFile(suggested);
    // A name typed without a suffix gets the suggested one.
    dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
    return ChosenFile(dialog);
}

LogFileDialog::LogFileDialog(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("logFileDialog"));
}

std::optional<QString> LogFileDialog::execute(QWidget* parent, const QString& current)
{
    if (std::optional<std::optional<QString>> answer = take())
        return *answer;
    // An existing log is appended to.
    return ChooseFileToUse(
        parent, QStringLiteral("Log file"), {QStringLiteral("Kiss files (*.kss)")}, QStringLiteral("kss"), current);
}

ArchiveFileDialog::ArchiveFileDialog(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("archiveFileDialog"));
}

std::optional<QString> ArchiveFileDialog::execute(QWidget* parent, const QString& current)
{
    if (std::optional<std::optional<QString>> answer = take())
        return *answer;
    // An existing archive is used, never replaced; a new one is created by the first use.
    return ChooseFileToUse(parent, QStringLiteral("Archive file"),
        {QStringLiteral("SQLite archives (*.sqlite *.db)"), QStringLiteral("All files (*)")}, QStringLiteral("sqlite"),
        current);
}

CaptureFilesDialog::CaptureFilesDialog(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("captureFilesDialog"));
}

QStringList CaptureFilesDialog::execute(QWidget* parent)
{
    if (std::optional<QStringList> answer = take())
        return *answer;
    QFileDialog dialog(parent, QStringLiteral("Import captures"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("Kiss files (*.kss)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace orvex::ui
