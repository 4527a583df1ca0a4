/*
 * Builds the main window and its two companion dialogs, then turns the command line into either an
 * exit status or a shown window. An empty optional from start() means that the program goes on
 * into its event loop, where the capture named as argument is opened.
 */
#include "ui/orvex_decoder.h"

#include "orvex/version.h"
#include "ui/main_window/jpeg_image.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/about_dialog.h"
#include "ui/main_window/help_dialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <cstdio>

namespace orvex::ui {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

// Both dialogs are children of the main window, which deletes them; the plain pointers own
// nothing. The window must exist first, as member order ensures.
ORVEXdecoder::ORVEXdecoder()
    : m_mainWindow(std::make_unique<MainWindow>())
    , m_aboutDialog(new AboutDialog(m_mainWindow.get()))
    , m_helpDialog(new HelpDialog(m_mainWindow.get()))
{
    QApplication::setWindowIcon(QIcon(kApplicationIconPath));
    m_mainWindow->setCompanionWindows(m_aboutDialog, m_helpDialog);
}

ORVEXdecoder::~ORVEXdecoder() = default;

std::optional<int> ORVEXdecoder::start(const QStringList& arguments)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVEX_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Decodes the ORVEX satellite's beacon frames in KISS capture files."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE.kss"), QStringLiteral("capture file to open at start"), QStringLiteral("[FILE.kss]"));
    // parse() only reports an error, where process() would end the program itself, so the status
    // can be returned to the caller.
    const bool parsed = parser.parse(arguments);
    // Checked before the options: --help together with two files is still bad usage and gives 2.
    if (!parsed || parser.positionalArguments().size() > 1) {
        const QString reason = parsed ? QStringLiteral("only one capture file can be opened") : parser.errorText();
        Print(stderr, QStringLiteral("orvex-decoder: %1\n%2").arg(reason, parser.helpText()));
        return kExitUsage;
    }
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
        return kExitOk;
    }
    if (parser.isSet(version)) {
        Print(stdout, QStringLiteral("orvex-decoder %1\n").arg(QCoreApplication::applicationVersion()));
        return kExitOk;
    }

    m_mainWindow->show();
    if (!parser.positionalArguments().isEmpty()) {
        // The dialog gives full paths; a relative argument is read against the start folder.
        const QString path = QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
        // Runs from the event loop, after start() has returned; with the window as context, the
        // call is dropped if the window goes first.
        QTimer::singleShot(0, m_mainWindow.get(), [window = m_mainWindow.get(), path] { window->openCaptureFile(path); });
    }
    return std::nullopt;
}

} // namespace orvex::ui
