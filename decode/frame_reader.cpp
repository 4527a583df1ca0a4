#include "decode/frame_reader.h"

#include "decode/capture_data.h"
#include "decode/capture_file.h"
#include "decode/capture_parser.h"
#include "decode/errors.h"
#include "decode/frame_checksum.h"
#include "decode/unescape.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace orvex {

namespace {

// Read ahead of a frame: frames taken in turn come from one read of the file.
constexpr std::size_t kReadAhead = std::size_t{128} << 10;

// The opening byte and the command byte stand before a record's data.
constexpr std::size_t kDataStart = 2;
constexpr std::size_t kRawTimeRecordSize = 11;
constexpr std::size_t kTimeBytes = 8;

// Returns where the first 0xC0 or 0xDB of bytes lies, or bytes.size(): one pass, eight bytes at
// a time, for the two tests that every frame read back takes. A byte's flag is exact for the first
// such byte; a borrow can only flag bytes after it.
std::size_t FindFendOrFesc(std::string_view bytes)
{
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kEachByte = 0x0101010101010101;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, bytes.data() + i, sizeof chunk);
            const std::uint64_t fend = chunk ^ (kEachByte * static_cast<unsigned char>(kFend));
            const std::uint64_t fesc = chunk ^ (kEachByte * static_cast<unsigned char>(kFesc));
            const std::uint64_t found
                = (((fend - kEachByte) & ~fend) | ((fesc - kEachByte) & ~fesc)) & (kEachByte * 0x80);
            if (found != 0)
                return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        }
    }
    for (; i < bytes.size(); ++i) {
        if (bytes[i] == kFend || bytes[i] == kFesc)
            return i;
    }
    return bytes.size();
}

// Returns the data of a received frame's record that lies alone in record, as the capture reader
// takes it whole, and whether it holds an escape; nothing when the bytes are not such a record.
bool TakeWholeFrame(std::string_view record, std::string_view& line, bool& escaped)
{
    if (record.size() <= kDataStart || record[1] == kTimeRecordCommand)
        return false;
    const std::string_view data = record.substr(kDataStart);
    std::size_t fend = FindFendOrFesc(data);
    escaped = fend < data.size() && data[fend] == kFesc;
    if (escaped)
        fend = data.find(kFend, fend);
    if (fend != data.size() - 1)
        return false;
    line = data.substr(0, fend);
    return true;
}

// The same for a reception-time record of eight raw bytes.
bool TakeRawTimeRecord(std::string_view record, std::string_view& line)
{
    if (record.size() != kRawTimeRecordSize || record[1] != kTimeRecordCommand || record[kDataStart] != '\0'
        || record.back() != kFend)
        return false;
    line = record.substr(kDataStart, kTimeBytes);
    return true;
}

// Takes the records that bytes read back hold, for the forms the two functions above leave out.
class RecordCollector : public RecordSink
{
public:
    struct Kept
    {
        std::uint64_t start;
        std::uint64_t end;
        bool timeRecord;
        bool satellite;
    };

    // withTime: the first record is the frame's reception-time record.
    RecordCollector(bool withTime, std::string& timeLine, std::string& frameLine)
        : withTime_(withTime)
        , timeLine_(timeLine)
        , frameLine_(frameLine)
    {
    }

    void record(const CaptureRecord& record) override
    {
        if (records.size() < 2)
            (records.empty() && withTime_ ? timeLine_ : frameLine_).assign(record.line);
        records.push_back({record.start, record.end, record.timeRecord, record.satellite});
    }

    std::vector<Kept> records;

private:
    bool withTime_;
    std::string& timeLine_;
    std::string& frameLine_;
};

} // namespace

FrameReader& FrameReader::operator=(FrameReader&&) noexcept
{
    frame_ = {};
    blockBytes_ = 0;
    blockFile_ = 0;
    readAhead_ = true;
    return *this;
}

const FrameBytes& FrameReader::read(const CaptureData& data, std::size_t i)
{
    if (data.file)
        return readFromFile(*data.file, i);
    return readFromMemory(data, i);
}

const FrameBytes& FrameReader::readFromMemory(const CaptureData& data, std::size_t i)
{
    frame_.escaped = data.escapedFrames[i];
    frame_.decoded = data.unescapedFrames[i];
    frame_.hasTimeRecord = i < data.timeRecordOfFrame.size() && data.timeRecordOfFrame[i] != kNoTimeRecord;
    frame_.timeRecord = frame_.hasTimeRecord ? data.timeRecords[data.timeRecordOfFrame[i]] : std::string_view();
    return frame_;
}

const FrameBytes& FrameReader::readFromFile(const CaptureFile& file, std::size_t i)
{
    frame_ = {};
    if (i >= file.index().size())
        return frame_;
    const IndexedFrame indexed = file.index()[i];
    const std::string_view records = bytesOf(file, i, indexed.timeStart, indexed.recordEnd);
    const auto timeLength = static_cast<std::size_t>(indexed.recordStart - indexed.timeStart);
    const std::string_view timeRecord = records.substr(0, timeLength);
    const std::string_view frameRecord = records.substr(timeLength);

    bool escaped = true;
    bool whole = TakeWholeFrame(frameRecord, frame_.escaped, escaped);
    frame_.hasTimeRecord = indexed.hasTimeRecord();
    if (frame_.hasTimeRecord)
        whole = whole && TakeRawTimeRecord(timeRecord, frame_.timeRecord);
    if (!whole) {
        // Any other form: the records are read as the capture reader read them, and must come
        // out as the same records.
        RecordCollector collector(frame_.hasTimeRecord, timeLine_, frameLine_);
        CaptureParser parser(collector);
        parser.feed(records);
        const bool ended = parser.finish() == 0;
        const std::size_t expected = frame_.hasTimeRecord ? 2 : 1;
        const auto& found = collector.records;
        if (!ended || found.size() != expected || !found.back().satellite || found.back().start != timeLength
            || (frame_.hasTimeRecord && !found.front().timeRecord))
            throw CaptureChanged(file.path(), i + 1, indexed.timeStart);
        frame_.escaped = frameLine_;
        frame_.timeRecord = frame_.hasTimeRecord ? std::string_view(timeLine_) : std::string_view();
        escaped = frame_.escaped.find(kFesc) != std::string_view::npos;
    }
    const std::uint64_t timeHash = frame_.hasTimeRecord ? HashBytes(frame_.timeRecord) : kNoTimeRecordHash;
    if (FrameChecksum(timeHash, frame_.escaped) != indexed.checksum)
        throw CaptureChanged(file.path(), i + 1, indexed.timeStart);

    if (!escaped) {
        frame_.decoded = frame_.escaped;
    } else {
        UnescapeKissInto(frame_.escaped, decoded_);
        frame_.decoded = decoded_;
    }
    return frame_;
}

std::string_view FrameReader::bytesOf(
    const CaptureFile& file, std::size_t frame, std::uint64_t start, std::uint64_t end)
{
    if (blockFile_ == file.id() && start >= blockStart_ && end <= blockStart_ + blockBytes_)
        return std::string_view(block_.data() + (start - blockStart_), static_cast<std::size_t>(end - start));

    const auto wanted = static_cast<std::size_t>(end - start);
    // Ahead, but not past the last frame: a small capture takes a small block.
    const std::uint64_t indexedEnd = file.index()[file.index().size() - 1].recordEnd;
    const std::size_t ahead
        = readAhead_ ? static_cast<std::size_t>(std::min<std::uint64_t>(kReadAhead, indexedEnd - start)) : 0;
    const std::size_t size = std::max(wanted, ahead);
    readAhead_ = true;
    if (block_.size() < size)
        block_.resize(size);
    blockFile_ = 0;
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = file.source().readAt(block_.data() + got, size - got, start + got);
        if (n < 0)
            throw CaptureError(SystemErrorText("cannot read capture file", file.path(), errno));
        // The file is shorter than when it was opened.
        if (n == 0)
            throw CaptureChanged(file.path(), frame + 1, start);
        got += static_cast<std::size_t>(n);
    }
    blockFile_ = file.id();
    blockStart_ = start;
    blockBytes_ = got;
    return std::string_view(block_.data(), wanted);
}

} // namespace orvex
