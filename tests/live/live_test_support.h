#pragma once

#include "decode/capture_reader.h"
#include "decode/unescape.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace orvex::test {

inline const std::string kSatelliteFrame = kiss::UiFrame("CQ", kiss::kSatelliteCall, "OBC,12,34,56\r");
inline const std::string kOtherFrame = kiss::UiFrame("APRS", "DL1ABC", "!4800.00N/01100.00E-");

// Reads a log back as the program opens a capture file.
inline TCaptureData LoadLog(const QString& path, ReadResult* result = nullptr)
{
    TCaptureData data;
    const ReadResult read = ReadCaptureFile(path.toStdString(), data);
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
