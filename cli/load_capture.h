#pragma once

#include "decode/capture_data.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace orvex::cli {

// Reads the capture at path into data and unescapes its frames, warning on err about a last
// record cut short. Returns false, having told err that the file is not valid, for an empty file.
// Throws CaptureError when the file cannot be read.
bool LoadCapture(const std::string& path, CaptureData& data, std::ostream& err);

// Warns on err that the capture at path ends inside a record, when ignoredBytes is not 0.
void WarnOfUnfinishedRecord(const std::string& path, std::uint64_t ignoredBytes, std::ostream& err);

// Tells err that the capture at path is not a valid file (it is empty).
void SayNotValid(const std::string& path, std::ostream& err);

} // namespace orvex::cli
