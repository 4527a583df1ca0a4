// ORVEXdecoder: starts the desktop program.
#include "ui/orvex_decoder.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv)
{
    // Reception times are written in the user's date and time format.
    std::setlocale(LC_ALL, "");
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVEX_APP_ID));
    orvex::ui::ORVEXdecoder program;
    if (const auto exitCode = program.start(QApplication::arguments()))
        return *exitCode;
    return QApplication::exec();
}
