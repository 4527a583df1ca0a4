#include "cli/https_check.h"

#include "share/https_support.h"

#include <QCoreApplication>

#include <memory>

namespace orvex::cli {

int RunHttpsCheck(CheckedOutput& out, std::ostream& err)
{
    // Qt finds its TLS plugins through the application object.
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "orvex-decode";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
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
