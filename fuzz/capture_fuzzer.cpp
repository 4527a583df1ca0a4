// Takes any bytes as a capture file and checks what must hold for every capture: parsing the
// bytes in any chunks gives the same records, the file read through its index gives back the
// same frames and reception times, a scan visits them with the same offsets, times and kinds and
// a scan resumed where a scan of a shorter file stopped finds the rest, unescaping never
// lengthens a frame, decoding a frame twice, or after another frame, gives the same slots, and
// the telemetry table sorts and times every frame as the display does, its JSON Lines one line
// per frame with no raw control character.
#include "decode/capture_file.h"
#include "decode/capture_reader.h"
#include "decode/capture_scan.h"
#include "decode/reception_time.h"
#include "decode/telemetry.h"
#include "decode/telemetry_json.h"
#include "decode/telemetry_table.h"
#include "decode/unescape.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/parsed_capture.h"
#include "tests/decode/scan_visits.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace orvex::fuzz {

namespace {

// The bytes opened as a capture file is, through its index; held in memory, not in a file, so an
// input costs no system call.
void ReadAsFile(std::string_view bytes, ParsedCapture& parsed)
{
    ReadCallbacks callbacks;
    bool started = false;
    callbacks.started = [&started] { started = true; };
    callbacks.progress = [&parsed](std::size_t frameCount) { parsed.progress.push_back(frameCount); };
    parsed.progress.reserve(MostRecords(bytes));
    const ReadResult result = ReadCaptureBytes(std::string(bytes), "capture.kss", parsed.data, callbacks);
    parsed.ignoredTailBytes = result.ignoredTailBytes;
    ORVEX_FUZZ_CHECK((result.outcome == ReadOutcome::EmptyFile) == bytes.empty());
    ORVEX_FUZZ_CHECK(started == !bytes.empty());
}

// Chunk sizes from 1 to 64 drawn from the bytes themselves, so that a run can be replayed.
std::array<std::size_t, 8> ChunkSizesFor(std::string_view bytes)
{
    std::uint64_t state = 0xCBF29CE484222325u ^ bytes.size();
    for (const char c : bytes)
        state = (state ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    std::array<std::size_t, 8> sizes {};
    for (std::size_t& size : sizes) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        size = 1 + static_cast<std::size_t>((state >> 33) % 64);
    }
    return sizes;
}

// The unescaping steps as written for hex lines, one byte at a time.
void ReferenceUnescape(std::string_view escaped, std::string& plain)
{
    plain.clear();
    for (std::size_t p = 0; p < escaped.size(); ++p) {
        if (escaped[p] != kFesc) {
            plain += escaped[p];
        } else if (++p < escaped.size()) {
            if (escaped[p] == kTfend)
                plain += kFend;
            else if (escaped[p] == kTfesc)
                plain += kFesc;
        }
    }
}

std::string_view PayloadOf(std::string_view decoded)
{
    return decoded.size() > kPayloadStart ? decoded.substr(kPayloadStart) : std::string_view();
}

// Frames unescaped in the lists match the reference, and so do the same frames read back from
// the file (their escaped bytes are the lists', as CheckSameFrames found).
void CheckUnescaped(const CaptureData& lists, const CaptureData& read)
{
    static std::string reference;
    for (std::size_t i = 0; i < lists.frameCount; ++i) {
        const FrameBytes& frame = lists.Frame(i);
        ORVEX_FUZZ_CHECK(frame.decoded.size() <= frame.escaped.size());
        ReferenceUnescape(frame.escaped, reference);
        ORVEX_FUZZ_CHECK(frame.decoded == reference);
        ORVEX_FUZZ_CHECK(lists.PayloadText(i) == PayloadOf(reference));
        ORVEX_FUZZ_CHECK(read.Frame(i).decoded == reference);
        ORVEX_FUZZ_CHECK(read.PayloadText(i) == PayloadOf(reference));
    }
}

// Bytes in memory read back in blocks, copied as a file's are rather than parsed where they lie:
// the head of a cut capture is scanned through it, so that reading in blocks stays under test.
class ReadInBlocks : public MemorySource
{
public:
    using MemorySource::MemorySource;
    std::optional<std::string_view> bytesInMemory() const override { return std::nullopt; }
};

using test::Visit;

ScanResult Scan(const CaptureSource& source, std::uint64_t from, std::vector<Visit>& visited)
{
    return ScanCapture(
        source, from, [&visited](const ScannedFrame& frame) { visited.push_back(test::VisitOf(frame)); });
}

// A scan visits the indexed frames, with the times and kinds the table gives them; a scan of the
// bytes cut anywhere, resumed on the whole bytes where it said, visits the same frames. The whole
// bytes are the file the data was read from.
void CheckScan(std::string_view capture, const CaptureData& data, const TelemetryTable& table)
{
    // An empty capture is not opened: the data has none.
    const MemorySource empty("", "capture.kss");
    const CaptureSource& source = data.file ? data.file->source() : empty;
    std::vector<Visit> whole;
    whole.reserve(data.frameCount);
    const ScanResult all = Scan(source, 0, whole);
    ORVEX_FUZZ_CHECK(all.frames == data.frameCount && whole.size() == data.frameCount);
    ORVEX_FUZZ_CHECK(all.endOffset == capture.size() && all.resumeOffset <= capture.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const IndexedFrame indexed = data.file->index()[i];
        ORVEX_FUZZ_CHECK(whole[i].start == indexed.recordStart && whole[i].end == indexed.recordEnd);
        ORVEX_FUZZ_CHECK(whole[i].bytes == data.Frame(i).decoded);
        ORVEX_FUZZ_CHECK(whole[i].kind == table.kind(i) && whole[i].timeMs == table.timeMs(i));
        ORVEX_FUZZ_CHECK(whole[i].timeText == table.timeText(data, i));
    }

    const std::size_t cut = capture.empty() ? 0 : ChunkSizesFor(capture)[0] * 7919 % (capture.size() + 1);
    std::vector<Visit> resumed;
    resumed.reserve(data.frameCount);
    const ScanResult head = Scan(ReadInBlocks(std::string(capture.substr(0, cut)), "head.kss"), 0, resumed);
    ORVEX_FUZZ_CHECK(head.resumeOffset <= cut && head.frames == resumed.size());
    ORVEX_FUZZ_CHECK(head.unfinishedTailBytes <= cut);
    const ScanResult rest = Scan(source, head.resumeOffset, resumed);
    // A reception-time record that ended the head and was a satellite frame itself is not read
    // again: the frame right after it gets no text-form time from it.
    const std::size_t next = head.frames;
    const bool timeTextDropped = next > 0 && next < whole.size() && whole[next - 1].end == head.resumeOffset
        && whole[next].start == head.resumeOffset && capture[whole[next - 1].start + 1] == kTimeRecordCommand;
    ORVEX_FUZZ_CHECK(resumed.size() == whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (timeTextDropped && i == next) {
            ORVEX_FUZZ_CHECK(resumed[i].timeText.empty());
            resumed[i].timeText = whole[i].timeText;
        }
        ORVEX_FUZZ_CHECK(resumed[i] == whole[i]);
    }
    ORVEX_FUZZ_CHECK(rest.resumeOffset == all.resumeOffset && rest.unfinishedTailBytes == all.unfinishedTailBytes);
}

void CheckHeader(const CaptureData& data)
{
    const HeaderTexts texts = HeaderSummary(data);
    if (data.frameCount == 0) {
        ORVEX_FUZZ_CHECK(texts.header == kNotFromSatelliteText && texts.count.empty());
        return;
    }
    const std::string_view prefix = " AX.25 header: from ORVEX to ";
    ORVEX_FUZZ_CHECK(texts.header.starts_with(prefix));
    ORVEX_FUZZ_CHECK(texts.header.size() == prefix.size() + std::min<std::size_t>(6, data.Frame(0).decoded.size()));
    ORVEX_FUZZ_CHECK(texts.count.starts_with(" This file contains  " + std::to_string(data.frameCount) + "  frame"));
}

void CheckSameSlot(const DisplaySlot& a, const DisplaySlot& b)
{
    ORVEX_FUZZ_CHECK(a.text == b.text);
    ORVEX_FUZZ_CHECK(a.visible == b.visible);
}

// What DecodeSelectedFrame writes for a frame: the reception time's text, the payload heading and
// the telemetry lines. The selector group, the frame count and the header are only ever shown, so
// they keep what an earlier frame left.
void CheckSameDecoding(const DisplaySlots& a, const DisplaySlots& b)
{
    ORVEX_FUZZ_CHECK(a.receptionTime.text == b.receptionTime.text);
    ORVEX_FUZZ_CHECK(a.receptionTime.encoding == b.receptionTime.encoding);
    CheckSameSlot(a.payloadHeading, b.payloadHeading);
    for (std::size_t i = 0; i < DisplaySlots::kTelemetryLines; ++i)
        CheckSameSlot(a.telemetry[i], b.telemetry[i]);
}

std::string_view HeadingOf(FrameKind kind)
{
    switch (kind) {
    case FrameKind::Trx:
        return " TRX beacon packet:";
    case FrameKind::Obc:
        return " OBC beacon packet:";
    case FrameKind::Message:
        return " Test message for radio amateurs:";
    case FrameKind::NoPayload:
        break;
    }
    return " Frame without payload";
}

// The table's row of a frame against what DecodeSelectedFrame showed for it.
void CheckTableRow(const CaptureData& data, const TelemetryTable& table, std::size_t frame, const DisplaySlots& shown)
{
    const std::size_t i = frame - 1;
    const FrameKind kind = table.kind(i);
    ORVEX_FUZZ_CHECK(shown.payloadHeading.text == HeadingOf(kind));
    const KindTable& rows = table.table(kind);
    ORVEX_FUZZ_CHECK(rows.frames[table.row(i)] == frame);
    for (const TelemetryColumn& column : rows.columns)
        ORVEX_FUZZ_CHECK(column.size() == rows.frames.size());
    const std::string_view timeText = table.timeText(data, i);
    if (table.timeMs(i) != kUnknownTime)
        ORVEX_FUZZ_CHECK(timeText.empty() && shown.receptionTime.text.ends_with(" UTC"));
    else if (!timeText.empty())
        ORVEX_FUZZ_CHECK(shown.receptionTime.text == " RX date: " + std::string(timeText));
    else
        ORVEX_FUZZ_CHECK(shown.receptionTime.text == kUnknownReceptionTime);
}

void CheckJsonLines(const CaptureData& data, const TelemetryTable& table)
{
    // Kept from input to input with its room.
    static std::string json;
    json.clear();
    AppendJsonLines(data, table, "capture.kss", 0, table.frameCount(), json);
    // Searched by the C library rather than by a comparison per character in this program, which
    // the fuzzing instrumentation would trace: strcspn stops at the first control character, a
    // NUL included.
    static constexpr char kControlsButNewline[] = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0B\x0C\x0D\x0E\x0F"
                                                  "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F";
    ORVEX_FUZZ_CHECK(std::strcspn(json.c_str(), kControlsButNewline) == json.size());
    std::size_t lines = 0;
    for (std::size_t at = json.find('\n'); at != std::string::npos; at = json.find('\n', at + 1))
        ++lines;
    ORVEX_FUZZ_CHECK(lines == data.frameCount);
}

// Makes slots as a new DisplaySlots is: every text empty, Windows-1252 and hidden, the selector
// hidden. Kept, not made anew for every frame, so the texts keep their room: under the sanitizers
// an allocation costs more than decoding a field.
void ClearAll(DisplaySlots& slots)
{
    for (DisplaySlot* slot : slots.all()) {
        slot->text.clear();
        slot->encoding = TextEncoding::Windows1252;
        slot->visible = false;
    }
    slots.frameSelectorVisible = false;
}

void CheckEveryFrameDecodes(CaptureData& data, const TelemetryTable& table)
{
    ORVEX_FUZZ_CHECK(table.frameCount() == data.frameCount);
    CheckJsonLines(data, table);
    DisplaySlots afterOthers;
    DisplaySlots fresh;
    for (std::size_t frame = 1; frame <= data.frameCount; ++frame) {
        data.selectedFrame = frame;
        ClearAll(fresh);
        DecodeSelectedFrame(data, fresh);
        DecodeSelectedFrame(data, afterOthers);
        CheckSameDecoding(fresh, afterOthers);
        // The same frame again, on the slots it left: the same as after the frame before, and so
        // the same as the first time, without a copy of the slots.
        const bool selectorShown = fresh.frameSelectorVisible;
        DecodeSelectedFrame(data, fresh);
        CheckSameDecoding(fresh, afterOthers);
        ORVEX_FUZZ_CHECK(fresh.frameSelectorVisible == selectorShown);
        ORVEX_FUZZ_CHECK(fresh.receptionTime.text.starts_with(" RX date: "));
        ORVEX_FUZZ_CHECK(fresh.payloadHeading.visible && !fresh.payloadHeading.text.empty());
        CheckTableRow(data, table, frame, fresh);
    }
}

void CheckTimeRecords(const CaptureData& data)
{
    for (std::size_t i = 0; i < data.timeRecords.size(); ++i) {
        const auto text = FormatReceptionRecord(data.timeRecords[i]);
        ORVEX_FUZZ_CHECK(!text || text->starts_with(" RX date: "));
    }
}

} // namespace

} // namespace orvex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    using namespace orvex::fuzz;
    const std::string_view capture(reinterpret_cast<const char*>(bytes), size);

    ParsedCapture whole;
    ParseInChunks(capture, {}, whole);
    CheckCaptureInvariants(whole, size);
    const auto sizes = ChunkSizesFor(capture);
    ParsedCapture chunked;
    ParseInChunks(capture, sizes, chunked);
    CheckSameCapture(whole, chunked);

    ParsedCapture read;
    ReadAsFile(capture, read);
    CheckSameFrames(whole, read);
    const orvex::TelemetryTable table(read.data);
    CheckScan(capture, read.data, table);

    orvex::UnescapeFrames(whole.data);
    CheckUnescaped(whole.data, read.data);
    CheckTimeRecords(whole.data);
    CheckHeader(read.data);
    CheckEveryFrameDecodes(read.data, table);
    return 0;
}
