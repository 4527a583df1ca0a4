#pragma once

#include "decode/capture_parser.h"
#include "decode/capture_reader.h"
#include "decode/unescape.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

namespace orvex::test {

inline const std::string kSatelliteFrame = kiss::UiFrame("CQ", kiss::kSatelliteCall, "OBC,12,34,56\r");
inline const std::string kOtherFrame = kiss::UiFrame("APRS", "DL1ABC", "!4800.00N/01100.00E-");

// Reads a log into the lists of a capture held in memory, by the rules a capture file is read
// with: every satellite frame and every reception-time record logged, the other stations' too.
inline CaptureData LoadLog(const QString& path, ReadResult* result = nullptr)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    CaptureData data;
    CaptureParser parser(data);
    parser.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    ReadResult read;
    read.outcome = bytes.isEmpty() ? ReadOutcome::EmptyFile : ReadOutcome::Read;
    read.ignoredTailBytes = parser.finish();
    UnescapeFrames(data);
    if (result)
        *result = read;
    return data;
}

// Milliseconds since 1970 in an eight-byte reception-time record.
inline std::uint64_t RecordMilliseconds(std::string_view timeBytes)
{
    std::uint64_t value = 0;
    for (const char byte : timeBytes)
        value = (value << 8) | static_cast<unsigned char>(byte);
    return value;
}

} // namespace orvex::test
