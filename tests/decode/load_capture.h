#pragma once

#include "decode/capture_reader.h"
#include "decode/unescape.h"
#include "tests/support/temp_dir.h"

#include <string>
#include <string_view>

namespace orvex::test {

// A capture written to a temporary file and read back the way the front ends do it.
struct LoadedCapture
{
    TempDir dir;
    CaptureData data;
    ReadResult result;
};

inline void Load(std::string_view bytes, LoadedCapture& capture, std::string_view name = "capture.kss")
{
    capture.data.startFolder = capture.dir.path();
    const std::string path = capture.dir.write(name, bytes);
    capture.result = ReadCaptureFile(path, capture.data);
    UnescapeFrames(capture.data);
}

} // namespace orvex::test
