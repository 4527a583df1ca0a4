#pragma once

#include "decode/capture_data.h"

#include <ostream>
#include <string>

namespace orvex::cli {

// Reads the capture at path into data and unescapes its frames, warning on err about a last
// record cut short. Returns false, having told err that the file is not valid, for an empty file.
// Throws CaptureError when the file cannot be read.
bool LoadCapture(const std::string& path, TCaptureData& data, std::ostream& err);

} // namespace orvex::cli
