#pragma once

#include <string>

namespace orvex {

// Returns the bytes that close the record a capture file ends inside (a logger killed while it
// wrote leaves one), so that records appended after them read as they were written: 0xC0
// bytes, as many as the record takes to end. Empty when the file ends with a complete record,
// is empty, cannot be read or is not a regular file.
std::string CloserForUnfinishedRecord(const std::string& path);

} // namespace orvex
