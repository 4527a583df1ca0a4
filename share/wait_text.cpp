/*
 * Joins a wait's reason with its length in seconds: 3001 ms gives 4 s, 400 ms the reason alone.
 */
#include "share/wait_text.h"

namespace orvex::share {

std::string WaitText(std::string_view reason, std::chrono::milliseconds delay, std::string_view again)
{
    std::string text(reason);
    if (delay >= kWaitWorthSaying)
        text += "; " + std::string(again) + " in " + std::to_string((delay.count() + 999) / 1000) + " s";
    return text;
}

} // namespace orvex::share
