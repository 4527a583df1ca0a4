#include "cli/https_check.h"

#include "cli/application.h"
#include "share/https_support.h"

namespace orvex::cli {

int RunHttpsCheck(CheckedOutput& out, std::ostream& err)
{
    // Qt finds its TLS plugins through the application object.
    const auto application = MakeApplication();
    const share::HttpsSupport support = share::CheckHttpsSupport();
    if (!support.available) {
        err << "orvex-decode: cannot make HTTPS requests: " << support.description << '\n';
        return 1;
    }
    out.write("HTTPS: " + support.description + "\n");
    out.flush();
    return 0;
}

} // namespace orvex::cli
