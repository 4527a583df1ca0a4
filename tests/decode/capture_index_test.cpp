// The index of an opened capture keeps every frame's place in 16 bytes, in files of any size.
#include "decode/capture_index.h"

#include <gtest/gtest.h>

namespace orvex {

void PrintTo(const IndexedFrame& f, std::ostream* os)
{
    *os << "time " << f.timeStart << ", record [" << f.recordStart << ", " << f.recordEnd << ")";
}

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

TEST(CaptureIndex, GivesBackEveryFrameAcrossFourGibibyteBoundariesAndLongRecords)
{
    const IndexedFrame frames[] = {
        {0, 60, 0, FrameKind::Trx, 1},
        {71, 200, 60, FrameKind::Obc, 2},
        // The last frame below 4 GiB, and one that runs over the boundary.
        {4 * kGiB - 100, 4 * kGiB - 40, 4 * kGiB - 111, FrameKind::Message, 3},
        {4 * kGiB - 30, 4 * kGiB + 30, 4 * kGiB - 30, FrameKind::NoPayload, 4},
        // A record of 5 GiB, and a time record of 70,000 bytes before a frame past 9 GiB.
        {4 * kGiB + 30, 9 * kGiB + 30, 4 * kGiB + 30, FrameKind::Message, 5},
        {9 * kGiB + 70030, 9 * kGiB + 70100, 9 * kGiB + 30, FrameKind::Trx, 6},
        // Past 12 GiB with no frame between 8 and 12: the 4 GiB steps in between are skipped.
        {13 * kGiB, 13 * kGiB + 15, 13 * kGiB, FrameKind::Trx, 7},
    };
    CaptureIndex index;
    for (const IndexedFrame& frame : frames)
        index.push_back(frame);
    ASSERT_EQ(index.size(), std::size(frames));
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        EXPECT_EQ(index[i], frames[i]) << "frame " << i;
        EXPECT_EQ(index.kind(i), frames[i].kind);
    }
    EXPECT_TRUE(index[0].hasTimeRecord() == false && index[1].hasTimeRecord());
}

} // namespace
} // namespace orvex
