/*
 * Turns a sharing setting that is missing or unusable into a sentence that names the field to
 * change in the Station dialog. Both public functions take their words from TextsOf(), where an
 * empty text means that there is nothing to name.
 */
#include "ui/station/setting_text.h"

namespace orvex::ui {

namespace {

// The Station… field that gives a setting, and what the Station dialog says when sharing lacks it.
struct FieldTexts
{
    QString field;
    QString needed;
};

FieldTexts TextsOf(share::ShareField field)
{
    switch (field) {
    case share::ShareField::NoradId:
        return {QStringLiteral("the NORAD ID"), QStringLiteral("Sharing needs the satellite's NORAD ID.")};
    case share::ShareField::CallSign:
        return {QStringLiteral("the call sign"), QStringLiteral("Sharing needs the station's call sign.")};
    case share::ShareField::Location:
        return {QStringLiteral("the latitude and longitude"),
            QStringLiteral("Sharing needs the station's latitude and longitude (0, 0 counts as none).")};
    case share::ShareField::Server:
        return {QStringLiteral("the server"), {}};
    case share::ShareField::Version:
        // Leaves the switch for two empty texts, with which WindowText() returns the bare reason.
        break;
    }
    return {};
}

} // namespace

QString WindowText(const share::SettingProblem& problem)
{
    const QString reason = QString::fromStdString(problem.reason);
    // A stored value is to be corrected, not set, whichever field it belongs to, so this comes
    // before the lookup.
    if (problem.stored)
        return reason + QStringLiteral(": correct it in Station…");
    const QString field = TextsOf(problem.field).field;
    if (field.isEmpty())
        return reason;
    return reason + QStringLiteral(": set %1 in Station…").arg(field);
}

QString SharingNeedsText(share::ShareField field)
{
    return TextsOf(field).needed;
}

} // namespace orvex::ui
