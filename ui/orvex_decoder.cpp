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

ORVEXdecoder::ORVEXdecoder()
    : m_form1(std::make_unique<TForm1>())
    , m_form2(new TForm2(m_form1.get()))
    , m_form3(new TForm3(m_form1.get()))
{
    QApplication::setWindowIcon(QIcon(kApplicationIconPath));
    m_form1->setCompanionWindows(m_form2, m_form3);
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
    const bool parsed = parser.parse(arguments);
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

    m_form1->show();
    if (!parser.positionalArguments().isEmpty()) {
        // The dialog gives full paths; a relative argument is read against the start folder.
        const QString path = QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
        QTimer::singleShot(0, m_form1.get(), [form = m_form1.get(), path] { form->openCapture(path); });
    }
    return std::nullopt;
}

} // namespace orvex::ui
