// --dry-run: the bodies a run would POST, oldest first, and nothing sent or recorded.
#include "orvex/version.h"
#include "share/dry_run.h"
#include "share/telemetry_form.h"
#include "tests/share/memory_outbox.h"

#include <gtest/gtest.h>

using namespace orvex;
using namespace orvex::share;

// The extra receptions after the loop take ids 1202 to 1204, since ids follow the order of adding.
// One has an empty frame, one has no time and one belongs to another station, and none of them may
// be printed.
TEST(DryRun, PrintsEachBodyARunWouldPostAndRecordsNothing)
{
    ShareSettings settings;
    settings.noradId = 99999;
    settings.callSign = "PY2XYZ";
    settings.location = StationLocation{-33.4489, -70.6693};
    const ShareTarget target = TargetOf(settings);
    test::MemoryOutbox outbox;
    // More than a page, added newest first.
    constexpr int kFrames = 1201;
    for (int n = kFrames; n >= 1; --n)
        outbox.add("PY2XYZ", {0x86, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)}, n * 1000);
    outbox.add("PY2XYZ", {}, 5);
    outbox.add("PY2XYZ", {0x86}, std::nullopt);
    outbox.add("DL1ABC", {0x86}, 7);
    // The oldest was sent before.
    const ReceptionId oldest = kFrames;
    ASSERT_TRUE(outbox.RecordAttempt(target, oldest, 0, -30000));
    outbox.RecordAnswer(target, oldest, SentAnswer{1});

    std::vector<std::string> lines;
    EXPECT_EQ(
        DryRun(outbox, settings, [&](const std::string& line) { lines.push_back(line); }), std::size_t{kFrames - 1});
    ASSERT_EQ(lines.size(), std::size_t{kFrames - 1});
    // The reception with n = 1201 is the newest, and n = 1, already sent, is left out. So the
    // first line is n = 2, received at 2000 ms.
    EXPECT_EQ(lines.front(), TelemetryFormBody(settings, {oldest - 1, {0x86, 0x00, 0x02}, 2000, std::nullopt}));
    EXPECT_EQ(lines.front(),
        "noradID=99999&source=PY2XYZ&timestamp=1970-01-01T00%3A00%3A02.000Z&frame=860002&locator=longLat"
        "&latitude=33.4489S&longitude=70.6693W&version=orvex-decoder+" ORVEX_VERSION);
    // 1201 is 0x04B1, so the newest frame comes last.
    EXPECT_NE(lines.back().find("&frame=8604B1&"), std::string::npos) << lines.back();
    for (ReceptionId id = 1; id <= kFrames + 3; ++id) {
        if (id == oldest)
            continue;
        EXPECT_EQ(outbox.answer(target, id).attempts, 0);
    }
    // 1200 timed frames are left after the sent one, and the reception with the empty frame still
    // counts as pending, which makes 1201.
    EXPECT_EQ(outbox.Counts(target).pending, std::size_t{kFrames});
}
