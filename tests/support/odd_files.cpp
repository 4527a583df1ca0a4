/*
 * Makes test data that would be costly or unsteady otherwise: large files grown by their length
 * alone, and random bytes from a generator seeded anew on each call.
 */
#include "tests/support/odd_files.h"

#include "tests/support/temp_dir.h"

#include <filesystem>
#include <random>

namespace orvex::test {

std::string WriteSparse(const TempDir& dir, std::string_view name, std::string_view bytes, std::uint64_t size)
{
    const std::string path = dir.write(name, bytes);
    // A size below the length of bytes would cut the file short.
    std::filesystem::resize_file(path, size);
    return path;
}

std::string RandomBytes(std::size_t size)
{
    // mt19937's sequence is fixed by the standard.
    std::mt19937 random(2026);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

} // namespace orvex::test
