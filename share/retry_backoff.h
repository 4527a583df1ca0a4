#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace orvex::share {

// The wait before asking a telemetry server again after a time-out or a 5xx answer, for sharing
// and pulling alike: 1 s, then twice as long each time up to 60 s, each wait up to a quarter
// shorter at random, so that stations that failed together do not all come back together.
class RetryBackoff
{
public:
    static constexpr std::chrono::milliseconds kFirst{1000};
    static constexpr std::chrono::milliseconds kLongest{60000};

    // The next wait; random is a number from 0 to 1.
    std::chrono::milliseconds next(double random)
    {
        const double shortenBy = std::clamp(random, 0.0, 1.0) / 4;
        const auto wait = std::chrono::milliseconds(
            static_cast<std::int64_t>(static_cast<double>(next_.count()) * (1 - shortenBy)));
        next_ = std::min(next_ * 2, kLongest);
        return wait;
    }

    // An answer came: the next wait is the first again.
    void reset() { next_ = kFirst; }

private:
    std::chrono::milliseconds next_ = kFirst;
};

} // namespace orvex::share
