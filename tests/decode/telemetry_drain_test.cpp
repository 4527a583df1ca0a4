#include "decode/telemetry_json.h"
#include "decode/telemetry_table.h"
#include "tests/decode/load_capture.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace orvex {
namespace {

// A frame as long as a whole capture: its text and hex go out piece by piece, never whole.
class OutputDrainTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string message = "Long \"message\", ";
        while (message.size() < (std::size_t{3} << 20))
            message += "caf\xE9 \"73\"\r\n\x01,";
        const std::string obc = "OBC,1,2,3,4,5,6,7,8,9,10,11,12,13,14," + message;
        test::Load(kiss::RawTimeRecord(1797154867000)
                + kiss::FrameRecord(kiss::UiFrame("CQ", kiss::kSatelliteCall, message))
                + kiss::FrameRecord(kiss::UiFrame("CQ", kiss::kSatelliteCall, obc)),
            capture_);
        table_ = TelemetryTable(capture_.data);
        drain_ = [this](std::string& out) {
            largest_ = std::max(largest_, out.size());
            ++calls_;
            drained_ += out;
            out.clear();
        };
    }

    // The drained pieces and what is left make the output built without a drain, and no piece
    // grew far past the drain size.
    void ExpectDrainedPieceByPiece(const std::string& whole, const std::string& rest)
    {
        EXPECT_EQ(drained_ + rest, whole);
        EXPECT_GE(calls_, 3u) << "a drain for every megabyte";
        EXPECT_LT(largest_, kDrainBytes + 4 * kSliceBytes);
    }

    test::LoadedCapture capture_;
    TelemetryTable table_;
    OutputDrain drain_;
    std::string drained_;
    std::size_t largest_ = 0;
    std::size_t calls_ = 0;
};

TEST_F(OutputDrainTest, TakesJsonLinesPieceByPiece)
{
    std::string whole;
    AppendJsonLines(capture_.data, table_, "c.kss", 0, 2, whole);
    std::string rest;
    AppendJsonLines(capture_.data, table_, "c.kss", 0, 2, rest, drain_);
    ExpectDrainedPieceByPiece(whole, rest);
}

TEST_F(OutputDrainTest, TakesCsvRowsPieceByPiece)
{
    for (const FrameKind kind : {FrameKind::Message, FrameKind::Obc}) {
        SCOPED_TRACE(FrameKindName(kind));
        std::string whole;
        AppendCsvRows(capture_.data, table_, kind, nullptr, whole);
        std::string rest;
        drained_.clear();
        calls_ = 0;
        AppendCsvRows(capture_.data, table_, kind, nullptr, 0, 1, rest, drain_);
        ExpectDrainedPieceByPiece(whole, rest);
    }
}

} // namespace
} // namespace orvex
