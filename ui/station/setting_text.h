#pragma once

#include "share/share_settings.h"

#include <QString>

namespace orvex::ui {

// A sharing setting's problem as the window says it, naming the Station… field to set: "no NORAD
// ID: set the NORAD ID in Station…", or "…: correct it in Station…" for a stored value that
// cannot be used.
QString WindowText(const share::SettingProblem& problem);

} // namespace orvex::ui
