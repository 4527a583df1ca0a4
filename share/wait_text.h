#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace orvex::share {

// A wait shorter than this is a look again soon, not a wait worth saying.
inline constexpr std::chrono::milliseconds kWaitWorthSaying{500};

// Why a run waits, and for a wait worth saying also when it goes on, in whole seconds rounded
// up: "the server answered 503 Service Unavailable; sending again in 4 s", with again "sending
// again" (sharing) or "asking again" (pulling).
std::string WaitText(std::string_view reason, std::chrono::milliseconds delay, std::string_view again);

} // namespace orvex::share
