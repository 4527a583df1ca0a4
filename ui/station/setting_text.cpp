#include "ui/station/setting_text.h"

namespace orvex::ui {

QString WindowText(const share::SettingProblem& problem)
{
    const QString reason = QString::fromStdString(problem.reason);
    if (problem.stored)
        return reason + QStringLiteral(": correct it in Station…");
    QString field;
    switch (problem.field) {
    case share::ShareField::NoradId:
        field = QStringLiteral("the NORAD ID");
        break;
    case share::ShareField::CallSign:
        field = QStringLiteral("the call sign");
        break;
    case share::ShareField::Location:
        field = QStringLiteral("the latitude and longitude");
        break;
    case share::ShareField::Server:
        field = QStringLiteral("the server");
        break;
    case share::ShareField::Version:
        return reason;
    }
    return reason + QStringLiteral(": set %1 in Station…").arg(field);
}

} // namespace orvex::ui
