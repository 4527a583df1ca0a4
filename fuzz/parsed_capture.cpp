/*
 * Parses capture bytes held in memory and compares the outcome with a second parse, with rules any
 * capture must keep, or with the same capture read through a file index. ParseInChunks comes
 * first: the parser writes into the caller's ParsedCapture while a callback notes the frame count
 * after each record. The checks then only read that result, testing sizes before the loops that
 * index by them.
 */
#include "fuzz/parsed_capture.h"

#include "decode/capture_file.h"
#include "decode/capture_parser.h"
#include "fuzz/fuzz_check.h"

#include <algorithm>

namespace orvex::fuzz {

namespace {

void CheckSameList(const ByteList& a, const ByteList& b)
{
    // Must come before the loop, which runs over a's size but indexes b as well.
    ORVEX_FUZZ_CHECK(a.size() == b.size());
    ORVEX_FUZZ_CHECK(a.totalBytes() == b.totalBytes());
    for (std::size_t i = 0; i < a.size(); ++i)
        ORVEX_FUZZ_CHECK(a[i] == b[i]);
}

} // namespace

void ParseInChunks(std::string_view bytes, std::span<const std::size_t> chunkSizes, ParsedCapture& parsed)
{
    CaptureParser parser(parsed.data);
    parsed.progress.clear();
    parser.progress = [&parsed](std::size_t frameCount) { parsed.progress.push_back(frameCount); };
    parsed.progress.reserve(MostRecords(bytes));
    if (chunkSizes.empty()) {
        parser.feed(bytes);
    } else {
        // Ten bytes with sizes 3 and 4 are fed as 3, 4 and 3, the last chunk clipped to what is
        // left. Sizes that are all 0 would never shorten bytes, and the loop would not end.
        for (std::size_t next = 0; !bytes.empty(); next = (next + 1) % chunkSizes.size()) {
            const std::size_t size = std::min(chunkSizes[next], bytes.size());
            parser.feed(bytes.substr(0, size));
            bytes.remove_prefix(size);
        }
    }
    // Has to follow the last chunk, since until then an unfinished record could still be
    // completed.
    parsed.ignoredTailBytes = parser.finish();
}

void CheckSameCapture(const ParsedCapture& a, const ParsedCapture& b)
{
    ORVEX_FUZZ_CHECK(a.data.frameCount == b.data.frameCount);
    CheckSameList(a.data.escapedFrames, b.data.escapedFrames);
    CheckSameList(a.data.timeRecords, b.data.timeRecords);
    ORVEX_FUZZ_CHECK(a.data.timeRecordOfFrame == b.data.timeRecordOfFrame);
    ORVEX_FUZZ_CHECK(a.ignoredTailBytes == b.ignoredTailBytes);
    ORVEX_FUZZ_CHECK(a.progress == b.progress);
}

void CheckCaptureInvariants(const ParsedCapture& parsed, std::size_t captureBytes)
{
    const CaptureData& data = parsed.data;
    ORVEX_FUZZ_CHECK(data.escapedFrames.size() == data.frameCount);
    ORVEX_FUZZ_CHECK(data.timeRecordOfFrame.size() == data.frameCount);
    ORVEX_FUZZ_CHECK(data.escapedFrames.totalBytes() <= captureBytes);
    ORVEX_FUZZ_CHECK(data.timeRecords.totalBytes() <= captureBytes);
    ORVEX_FUZZ_CHECK(parsed.ignoredTailBytes <= captureBytes);
    // One report per complete record, the frame count never falling and ending at the total.
    ORVEX_FUZZ_CHECK(std::is_sorted(parsed.progress.begin(), parsed.progress.end()));
    // A satellite frame, a time record and another satellite frame report 1, 1, 2, so the last
    // report equals the frame count of 2. Without any report there can be no frame.
    ORVEX_FUZZ_CHECK(parsed.progress.empty() ? data.frameCount == 0 : parsed.progress.back() == data.frameCount);
    ORVEX_FUZZ_CHECK(parsed.progress.size() >= data.timeRecords.size());

    std::size_t previousTime = kNoTimeRecord;
    for (std::size_t i = 0; i < data.frameCount; ++i) {
        ORVEX_FUZZ_CHECK(IsSatelliteFrame(data.escapedFrames[i]));
        const std::size_t time = data.timeRecordOfFrame[i];
        if (time == kNoTimeRecord)
            continue;
        ORVEX_FUZZ_CHECK(time < data.timeRecords.size());
        // Strictly greater, so no time record serves two frames, though one may serve none:
        // indexes 0, none, 2 pass, while 0, 0 fails.
        ORVEX_FUZZ_CHECK(previousTime == kNoTimeRecord || time > previousTime);
        previousTime = time;
    }
}

void CheckSameFrames(const ParsedCapture& lists, const ParsedCapture& indexed)
{
    ORVEX_FUZZ_CHECK(lists.data.frameCount == indexed.data.frameCount);
    ORVEX_FUZZ_CHECK(lists.ignoredTailBytes == indexed.ignoredTailBytes);
    ORVEX_FUZZ_CHECK(lists.progress == indexed.progress);
    // Empty lists show that the frames compared below really come from the file and not from a
    // second set of lists.
    ORVEX_FUZZ_CHECK(indexed.data.escapedFrames.empty() && indexed.data.timeRecords.empty());
    FrameReader fromLists;
    FrameReader fromFile;
    for (std::size_t i = 0; i < lists.data.frameCount; ++i) {
        const FrameBytes& expected = fromLists.read(lists.data, i);
        const FrameBytes& read = fromFile.read(indexed.data, i);
        ORVEX_FUZZ_CHECK(read.escaped == expected.escaped);
        ORVEX_FUZZ_CHECK(read.hasTimeRecord == expected.hasTimeRecord);
        ORVEX_FUZZ_CHECK(read.timeRecord == expected.timeRecord);
        // The kind stored in the index must match one worked out afresh from the decoded payload.
        // The size test matters because substr throws when its start lies past the end; a frame
        // that short counts as an empty payload.
        ORVEX_FUZZ_CHECK(indexed.data.file->index().kind(i)
            == ClassifyPayload(read.decoded.size() > kPayloadStart ? read.decoded.substr(kPayloadStart) : ""));
    }
    // Past the last frame: nothing, as from the lists.
    ORVEX_FUZZ_CHECK(fromFile.read(indexed.data, lists.data.frameCount).escaped.empty());
}

} // namespace orvex::fuzz
