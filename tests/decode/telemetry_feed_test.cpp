// The telemetry table built while a capture is read is the table built from the opened capture.
#include "decode/capture_reader.h"
#include "decode/telemetry_feed.h"
#include "decode/telemetry_json.h"
#include "decode/telemetry_table.h"
#include "decode/unescape.h"
#include "tests/support/temp_dir.h"
#include "tools/kiss_builder/kiss_builder.h"
#include "tools/make_capture/capture_generator.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex {
namespace {

using namespace kiss;

std::string Satellite(std::string_view payload)
{
    return FrameRecord(UiFrame("CQ", kSatelliteCall, payload));
}

// Everything a table holds, as its CSV of every kind and its JSON Lines show it.
std::string TableText(const TCaptureData& data, const TelemetryTable& table)
{
    // Frames without payload have no CSV here; they are compared through this count and the JSON
    // Lines, which run over all frames.
    std::string text = std::to_string(table.frameCount()) + " frames\n";
    for (const FrameKind kind : {FrameKind::Trx, FrameKind::Obc, FrameKind::Message}) {
        text += CsvHeader(kind, false);
        AppendCsvRows(data, table, kind, nullptr, text);
    }
    AppendJsonLines(data, table, "capture.kss", 0, table.frameCount(), text);
    return text;
}

TEST(TelemetryTableFeed, BuildsWhileReadingTheTableOfTheOpenedCapture)
{
    GeneratorOptions generated;
    generated.minimumBytes = 3'000'000; // some 25,000 frames: several batches for the thread
    // The second case mixes raw, escaped and text time records with payloads holding 0xC0 and
    // 0xDB, the KISS bytes that need escaping, an empty payload and one of over 70,000 bytes. In
    // the third the sender is not the satellite, so both tables must come out without frames.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"generated passes", GenerateCapture(generated)},
        {"escaped, untimed, text-timed, short and odd frames",
            RawTimeRecord(1797154867258) + Satellite("90061,59,3,2350,-512,5,7,QB2ABC,10,11,100,-3")
                + Satellite("OBC,1,2,3") + TextTimeRecord("2026-12-14 05:10:34.123\xB0UTC")
                + Satellite("9\xC0" "0,x,\xDB,,-,$1F") + EscapedTimeRecord(1797154867999)
                + Satellite("Test message \xC0\xDB") + Satellite("") + RawTimeRecord(0)
                + Satellite("OBC," + std::string(70000, '7'))},
        {"no satellite frame", FrameRecord(UiFrame("CQ", "QB2ABC", "1,2,3"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        const std::string path = dir.write("capture.kss", c.bytes);
        TCaptureData data;
        TelemetryTable fed;
        {
            // The feed fills the table during the read, and its scope ends before the table is
            // compared.
            TelemetryTableFeed feed(fed, c.bytes.size());
            ReadCallbacks callbacks;
            callbacks.frameRead = [&feed](const FrameBytes& frame, FrameKind kind) { feed.add(frame, kind); };
            ReadCaptureFile(path, data, callbacks);
            // Has to follow the last add: rows of a batch that is not yet full would otherwise be
            // left out, as the next test shows.
            feed.finish();
        }
        // The comparison table is built from the opened capture, whose frames must be unescaped
        // first.
        UnescapeFrames(data);
        const TelemetryTable readBack(data);
        ASSERT_EQ(fed.frameCount(), data.FrameCount);
        EXPECT_EQ(TableText(data, fed), TableText(data, readBack));
    }
}

TEST(TelemetryTableFeed, ALeftFeedEndsItsThreadWithAPartOfTheRows)
{
    TelemetryTable table;
    {
        TelemetryTableFeed feed(table, 0);
        // The sixteen bytes take the place of the frame header, two addresses of seven bytes,
        // control and PID, so the payload starts at OBC.
        const std::string bytes = std::string(16, 'A') + "OBC,1,2,3";
        FrameBytes frame;
        frame.decoded = bytes;
        for (int i = 0; i < 10000; ++i)
            feed.add(frame, FrameKind::Obc);
        // A read that failed here: no finish.
    }
    EXPECT_LE(table.frameCount(), 10000U);
    // With 10,000 frames and batches of 4096, counts of 0, 4096 and 8192 pass; which one comes out
    // depends on how far the thread got.
    EXPECT_EQ(table.frameCount() % 4096, 0U) << "only whole batches are added";
}

} // namespace
} // namespace orvex
