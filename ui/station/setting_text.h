#pragma once

#include "share/share_settings.h"

#include <QString>

namespace orvex::ui {

// A sharing setting's problem as the window says it, naming the Station… field to set: "no NORAD
// ID: set the NORAD ID in Station…", or "…: correct it in Station…" for a stored value that
// cannot be used.
QString WindowText(const share::SettingProblem& problem);

// What the Station dialog says when sharing is turned on without the setting ("Sharing needs the
// satellite's NORAD ID."); empty for the server, which it reads as a field of its own
// (station::ReadServer), and for the program's version, which no field gives.
QString SharingNeedsText(share::ShareField field);

} // namespace orvex::ui
