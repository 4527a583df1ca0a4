/*
 * Undoes and applies KISS escaping, and words the summary of a loaded capture. All decoding runs
 * through AppendUnescaped, whose Append overloads decide whether bytes land in a string, in a
 * ByteList entry or over the input itself. For a capture held in memory, unescapedFrames matches
 * escapedFrames index for index; when data.file is set, both list-filling functions leave it
 * alone. HeaderSummary reads the first frame's decoded bytes, so unescaping comes before it.
 */
#include "decode/unescape.h"

#include <cstring>

namespace orvex {

namespace {

// Six characters of call sign in an AX.25 address, then the SSID byte, which is not shown.
constexpr std::size_t kCallsignLength = 6;

// Unescaped bytes go either to a string or to the entry a ByteList is building.
void Append(std::string& out, std::string_view bytes)
{
    out.append(bytes);
}

void Append(ByteList& out, std::string_view bytes)
{
    // The pieces of a frame gather here until the caller's commitPending closes them as one entry.
    out.appendPending(bytes);
}

// Or over the escaped bytes themselves: the output never overtakes the input.
struct InPlace
{
    char* data;
    std::size_t size = 0;
};

void Append(InPlace& out, std::string_view bytes)
{
    // Source and target overlap once an escape has shortened the output, which memcpy does not
    // allow.
    std::memmove(out.data + out.size, bytes.data(), bytes.size());
    out.size += bytes.size();
}

template <typename Out>
void AppendUnescaped(std::string_view escaped, Out& out)
{
    static constexpr char kFendByte[] = {kFend};
    static constexpr char kFescByte[] = {kFesc};
    const std::size_t n = escaped.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs without an escape are copied whole. For 41 DB DC 42 the run 41 is appended, then
        // C0, then the rest, 42.
        const std::size_t fesc = escaped.find(kFesc, i);
        if (fesc == std::string_view::npos) {
            Append(out, escaped.substr(i));
            return;
        }
        Append(out, escaped.substr(i, fesc - i));
        if (fesc + 1 < n) {
            const char code = escaped[fesc + 1];
            if (code == kTfend)
                Append(out, std::string_view(kFendByte, 1));
            else if (code == kTfesc)
                Append(out, std::string_view(kFescByte, 1));
        }
        // Skips the code byte even when it was unknown and nothing was appended. After a 0xDB at
        // the very end, i becomes n + 1, which still ends the loop.
        i = fesc + 2;
    }
}

} // namespace

std::size_t UnescapeKissInPlace(std::span<char> bytes)
{
    InPlace out {bytes.data()};
    AppendUnescaped(std::string_view(bytes.data(), bytes.size()), out);
    return out.size;
}

void UnescapeKissInto(std::string_view escaped, std::string& out)
{
    // Clearing comes first, so escaped must not be a view into out.
    out.clear();
    AppendUnescaped(escaped, out);
}

void AppendKissEscaped(std::string_view bytes, std::string& out)
{
    for (const char byte : bytes) {
        // Both special bytes are replaced, so no bare 0xC0 is left in the output: C0 DB becomes DB
        // DC DB DD.
        if (byte == kFend) {
            out.push_back(kFesc);
            out.push_back(kTfend);
        } else if (byte == kFesc) {
            out.push_back(kFesc);
            out.push_back(kTfesc);
        } else {
            out.push_back(byte);
        }
    }
}

std::string UnescapeKiss(std::string_view escaped)
{
    std::string out;
    // The result is never longer than the input, so this one reservation is enough.
    out.reserve(escaped.size());
    AppendUnescaped(escaped, out);
    return out;
}

void UnescapeFrames(CaptureData& data)
{
    // An opened file's frames are unescaped as they are read.
    if (data.file)
        return;
    // Emptied first, so a repeated call rebuilds the list instead of adding the frames twice.
    data.unescapedFrames.clear();
    data.unescapedFrames.reserve(data.escapedFrames.size(), data.escapedFrames.totalBytes());
    // Each frame is unescaped straight into the list's buffer.
    for (std::size_t i = 0; i < data.escapedFrames.size(); ++i) {
        AppendUnescaped(data.escapedFrames[i], data.unescapedFrames);
        // Committed even when a frame unescapes to nothing, or later entries would shift against
        // escapedFrames.
        data.unescapedFrames.commitPending();
    }
}

std::size_t UnescapeNewFrames(CaptureData& data)
{
    if (data.file)
        return 0;
    // The entries already unescaped mark where to go on: with 3 of 5 done, frames 3 and 4 are
    // added and 2 is returned.
    const std::size_t first = data.unescapedFrames.size();
    for (std::size_t i = first; i < data.escapedFrames.size(); ++i) {
        AppendUnescaped(data.escapedFrames[i], data.unescapedFrames);
        data.unescapedFrames.commitPending();
    }
    return data.escapedFrames.size() - first;
}

HeaderTexts HeaderSummary(const CaptureData& data)
{
    // Tested before Frame(0) is asked for, as an empty capture has no first frame.
    if (data.frameCount == 0)
        return {std::string(kNotFromSatelliteText), {}};

    HeaderTexts texts;
    texts.header = " AX.25 header: from ORVEX to " + HexToCallsign(data.Frame(0).decoded, kCallsignLength);
    texts.count = FrameCountText(data.frameCount);
    return texts;
}

std::string FrameCountText(std::size_t frameCount)
{
    return " This file contains  " + std::to_string(frameCount) + (frameCount == 1 ? "  frame" : "  frames");
}

} // namespace orvex
