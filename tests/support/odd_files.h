#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::test {

class TempDir;

// Writes bytes to dir/name and extends the file with a hole of zeros up to size bytes, which
// takes no room on disk; returns the path.
std::string WriteSparse(const TempDir& dir, std::string_view name, std::string_view bytes, std::uint64_t size);

// Returns size bytes drawn from a fixed seed: the same bytes on every run and every machine.
std::string RandomBytes(std::size_t size);

} // namespace orvex::test
