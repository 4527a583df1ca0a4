#pragma once

#include "cli/checked_output.h"

#include <ostream>

namespace orvex::cli {

// Runs the hidden --check-https, the package's check that the installed program can share frames:
// prints "HTTPS: TLS through openssl (OpenSSL ...)" and returns 0, or says on err why HTTPS is
// not available ("cannot make HTTPS requests: ...") and returns 1.
int RunHttpsCheck(CheckedOutput& out, std::ostream& err);

} // namespace orvex::cli
