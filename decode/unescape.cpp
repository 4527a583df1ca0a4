#include "decode/unescape.h"

#include <algorithm>
#include <cstring>

namespace orvex {

namespace {

// Six characters of call sign in an AX.25 address, then the SSID byte, which is not shown.
constexpr std::size_t kCallsignLength = 6;

} // namespace

std::size_t UnescapeKissInPlace(std::span<char> bytes)
{
    const std::string_view view(bytes.data(), bytes.size());
    const std::size_t n = bytes.size();
    std::size_t in = view.find(kFesc);
    if (in == std::string_view::npos)
        return n;
    std::size_t out = in;
    while (in < n) {
        // bytes[in] is an escape; the byte after it says what it stands for.
        if (in + 1 < n) {
            const char code = bytes[in + 1];
            if (code == kTfend)
                bytes[out++] = kFend;
            else if (code == kTfesc)
                bytes[out++] = kFesc;
        }
        in += 2;
        if (in >= n)
            break;
        // The plain bytes up to the next escape move down over the pairs already undone.
        const std::size_t next = std::min(view.find(kFesc, in), n);
        std::memmove(bytes.data() + out, bytes.data() + in, next - in);
        out += next - in;
        in = next;
    }
    return out;
}

std::string UnescapeKiss(std::string_view escaped)
{
    std::string out(escaped);
    out.resize(UnescapeKissInPlace(out));
    return out;
}

void UnescapeFrames(TCaptureData& data)
{
    ByteList& decoded = data.DecodedLines;
    decoded.clear();
    decoded.reserve(data.FrameLines.size(), data.FrameLines.totalBytes());
    // Each frame is copied and unescaped where it lands, with no buffer in between: a frame
    // may be as large as the capture.
    for (std::size_t i = 0; i < data.FrameLines.size(); ++i) {
        decoded.appendPending(data.FrameLines[i]);
        decoded.truncatePending(UnescapeKissInPlace(decoded.pendingBytes()));
        decoded.commitPending();
    }
}

HeaderTexts HeaderSummary(const TCaptureData& data)
{
    if (data.FrameCount == 0)
        return {std::string(kNotFromSatelliteText), {}};

    HeaderTexts texts;
    texts.header = " AX.25 header: from ORVEX to " + HexToCallsign(data.DecodedLines[0], kCallsignLength);
    texts.count = " This file contains  " + std::to_string(data.FrameCount)
        + (data.FrameCount == 1 ? "  frame" : "  frames");
    return texts;
}

} // namespace orvex
