// Takes any bytes as a modem's stream and checks what must hold for the splitter: the bytes
// cut into chunks of any sizes give the same records as in one piece, no record and no held
// record passes the limit, a stream without a dropped record comes out whole in its records,
// and each record read alone as a capture is one complete record.
#include "decode/capture_parser.h"
#include "decode/stream_splitter.h"
#include "fuzz/fuzz_check.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvex::fuzz {

namespace {

struct Split
{
    std::vector<std::string> records;
    int dropped = 0;
};

// Chunk sizes from the first bytes: 1 to 64, or a large size, so that a run can be replayed.
Split SplitInChunks(std::string_view stream, std::string_view sizes)
{
    Split split;
    StreamSplitter splitter;
    splitter.record = [&](std::string_view record) { split.records.emplace_back(record); };
    splitter.recordDropped = [&] { ++split.dropped; };
    std::size_t next = 0;
    while (!stream.empty()) {
        std::size_t size = stream.size();
        if (!sizes.empty()) {
            const auto code = static_cast<unsigned char>(sizes[next++ % sizes.size()]);
            size = code >= 0xF0 ? std::size_t{1} << (code - 0xF0 + 4) : std::size_t{1} + code % 64;
        }
        splitter.feed(stream.substr(0, size));
        stream.remove_prefix(std::min(size, stream.size()));
        ORVEX_FUZZ_CHECK(splitter.heldBytes() <= StreamSplitter::kMaxRecordSize);
    }
    return split;
}

void CheckReadsAloneAsOneRecord(std::string_view record)
{
    CaptureData scratch;
    CaptureParser parser(scratch);
    int records = 0;
    parser.recordEnded = [&](const CaptureParser::RecordSpan& span) {
        ++records;
        ORVEX_FUZZ_CHECK(span.start == 0 && span.end == record.size());
    };
    parser.feed(record);
    ORVEX_FUZZ_CHECK(parser.finish() == 0);
    ORVEX_FUZZ_CHECK(records == 1);
}

} // namespace

} // namespace orvex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvex;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte says how many of the next bytes draw the chunk sizes.
    const std::size_t sizeBytes
        = input.empty() ? 0 : std::min<std::size_t>(static_cast<unsigned char>(input[0]) % 8, input.size() - 1);
    const std::string_view sizes = input.substr(input.empty() ? 0 : 1, sizeBytes);
    const std::string_view stream = input.substr(input.empty() ? 0 : 1 + sizeBytes);

    const fuzz::Split whole = fuzz::SplitInChunks(stream, {});
    const fuzz::Split chunked = fuzz::SplitInChunks(stream, sizes.empty() ? std::string_view("\x01") : sizes);
    ORVEX_FUZZ_CHECK(chunked.records == whole.records);
    ORVEX_FUZZ_CHECK(chunked.dropped == whole.dropped);

    std::string joined;
    for (const std::string& record : whole.records) {
        ORVEX_FUZZ_CHECK(record.size() <= StreamSplitter::kMaxRecordSize);
        fuzz::CheckReadsAloneAsOneRecord(record);
        joined += record;
    }
    if (whole.dropped == 0)
        ORVEX_FUZZ_CHECK(stream.substr(0, joined.size()) == joined);
    return 0;
}
