#pragma once

#include "share/outbox.h"
#include "share/share_settings.h"

#include <cstddef>
#include <functional>
#include <string>

namespace orvex::share {

// The command line's --dry-run: calls line with the form body of each pending entry of the
// settings' target, oldest first, exactly as a run would POST it (no line end); entries a run
// would refuse before sending (CheckEntry) are left out. Sends nothing and records nothing.
// Returns the number of lines. Throws OutboxError when the outbox cannot be read.
std::size_t DryRun(Outbox& outbox, const ShareSettings& settings, const std::function<void(const std::string&)>& line);

} // namespace orvex::share
