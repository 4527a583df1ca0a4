/*
 * Creates the Qt application object on request, unless the process already has one.
 */
#include "cli/application.h"

namespace orvex::cli {

std::unique_ptr<QCoreApplication> MakeApplication()
{
    if (QCoreApplication::instance())
        return nullptr;
    // Static, because QCoreApplication refers to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "orvex-decode";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace orvex::cli
