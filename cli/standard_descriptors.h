#pragma once

namespace orvex::cli {

// Puts /dev/null, opened the wrong way round, on each of the descriptors 0, 1 and 2 that the
// program was started without (orvex-decode >&-). A file the program opens later then cannot
// take such a number and receive what was meant for standard output, and writing to a closed
// standard output still fails with "Bad file descriptor".
void FillClosedStandardDescriptors();

} // namespace orvex::cli
