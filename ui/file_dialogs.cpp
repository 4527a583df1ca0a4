#include "ui/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace orvex::ui {

OpenDialog::OpenDialog(QObject* parent)
    // Qt's own dialog matches the pattern in any letter case.
    : QObject(parent)
    , m_filter(QStringLiteral("Kiss files (*.kss)"))
{
    setObjectName(QStringLiteral("OpenDialog2"));
}

std::optional<QString> OpenDialog::execute(QWidget* parent)
{
    if (std::optional<std::optional<QString>> answer = m_answers.take())
        return *answer;
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name, so that a typed name of a missing file reaches the open handler.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(m_filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void OpenDialog::setNextAnswer(const std::optional<QString>& answer)
{
    m_answers.push(answer);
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
    if (std::optional<std::optional<QString>> answer = m_answers.take())
        return *answer;
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectFile(suggested);
    // A name typed without a suffix gets the suggested one.
    dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void SaveDialog::setNextAnswer(const std::optional<QString>& answer)
{
    m_answers.push(answer);
}

LogFileDialog::LogFileDialog(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("logFileDialog"));
}

std::optional<QString> LogFileDialog::execute(QWidget* parent, const QString& current)
{
    if (std::optional<std::optional<QString>> answer = m_answers.take())
        return *answer;
    QFileDialog dialog(parent, QStringLiteral("Log file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(QStringLiteral("Kiss files (*.kss)"));
    dialog.setDefaultSuffix(QStringLiteral("kss"));
    if (!current.isEmpty())
        dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void LogFileDialog::setNextAnswer(const std::optional<QString>& answer)
{
    m_answers.push(answer);
}

ArchiveFileDialog::ArchiveFileDialog(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("archiveFileDialog"));
}

std::optional<QString> ArchiveFileDialog::execute(QWidget* parent, const QString& current)
{
    if (std::optional<std::optional<QString>> answer = m_answers.take())
        return *answer;
    QFileDialog dialog(parent, QStringLiteral("Archive file"));
    // Save mode lets a new name be typed; an existing archive is used, never replaced.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({QStringLiteral("SQLite archives (*.sqlite *.db)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("sqlite"));
    if (!current.isEmpty())
        dialog.selectFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void ArchiveFileDialog::setNextAnswer(const std::optional<QString>& answer)
{
    m_answers.push(answer);
}

CaptureFilesDialog::CaptureFilesDialog(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("captureFilesDialog"));
}

QStringList CaptureFilesDialog::execute(QWidget* parent)
{
    if (std::optional<QStringList> answer = m_answers.take())
        return *answer;
    QFileDialog dialog(parent, QStringLiteral("Import captures"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("Kiss files (*.kss)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void CaptureFilesDialog::setNextAnswer(const QStringList& answer)
{
    m_answers.push(answer);
}

} // namespace orvex::ui
