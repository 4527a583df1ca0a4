#include "share/dry_run.h"

#include "share/telemetry_form.h"

namespace orvex::share {

namespace {

// Entries read at a time: a station's year is read in pages, never whole.
constexpr std::size_t kPageSize = 500;

} // namespace

std::size_t DryRun(Outbox& outbox, const ShareSettings& settings, const std::function<void(const std::string&)>& line)
{
    const ShareTarget target = TargetOf(settings);
    std::size_t lines = 0;
    std::optional<OutboxPosition> after;
    while (true) {
        const std::vector<OutboxEntry> page = outbox.Pending(target, after, kPageSize);
        for (const OutboxEntry& entry : page) {
            if (!CheckEntry(entry).empty())
                continue;
            line(TelemetryFormBody(settings, entry));
            ++lines;
        }
        if (page.size() < kPageSize)
            return lines;
        after = OutboxPosition{page.back().receivedAtMs, page.back().id};
    }
}

} // namespace orvex::share
