#include "decode/unescape.h"

namespace orvex {

namespace {

// Six characters of call sign in an AX.25 address, then the SSID byte, which is not shown.
constexpr std::size_t kCallsignLength = 6;

void AppendUnescaped(std::string_view escaped, std::string& out)
{
    const std::size_t n = escaped.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t fesc = escaped.find(kFesc, i);
        if (fesc == std::string_view::npos) {
            out.append(escaped.substr(i));
            return;
        }
        out.append(escaped.substr(i, fesc - i));
        if (fesc + 1 < n) {
            const char code = escaped[fesc + 1];
            if (code == kTfend)
                out.push_back(kFend);
            else if (code == kTfesc)
                out.push_back(kFesc);
        }
        i = fesc + 2;
    }
}

} // namespace

std::string UnescapeKiss(std::string_view escaped)
{
    std::string out;
    out.reserve(escaped.size());
    AppendUnescaped(escaped, out);
    return out;
}

void UnescapeFrames(TCaptureData& data)
{
    data.DecodedLines.clear();
    data.DecodedLines.reserve(data.FrameLines.size(), data.FrameLines.totalBytes());
    std::string frame;
    for (std::size_t i = 0; i < data.FrameLines.size(); ++i) {
        frame.clear();
        AppendUnescaped(data.FrameLines[i], frame);
        data.DecodedLines.push_back(frame);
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
