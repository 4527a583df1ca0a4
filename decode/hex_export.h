#pragma once

#include "decode/capture_data.h"

#include <string>

namespace orvex {

// Writes the unescaped satellite frames to data.hexFilePath, one hex line per frame followed
// by CR LF, and returns the status text " Writing " and the file's name. The file is written
// under a temporary name in the same folder and renamed over the old one only when complete,
// so a failed export leaves an older file whole. Throws CaptureError naming the file and the
// reason when it cannot be written, and CaptureChanged when an opened file no longer holds a
// frame as it did.
std::string ExportHexFile(const CaptureData& data);

} // namespace orvex
