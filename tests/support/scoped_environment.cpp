/*
 * Saves a variable's state before changing it, so that the destructor can restore it; objects for
 * the same variable must go in reverse order.
 */
#include "tests/support/scoped_environment.h"

#include <cstdlib>
#include <utility>

namespace orvex::test {

ScopedEnvironment::ScopedEnvironment(std::string name, const char* value)
    : name_(std::move(name))
{
    // Copied, since setenv() may invalidate getenv()'s pointer; had_ tells an empty value from an
    // unset one.
    if (const char* old = std::getenv(name_.c_str())) {
        had_ = true;
        old_ = old;
    }
    if (value)
        ::setenv(name_.c_str(), value, 1);
    else
        ::unsetenv(name_.c_str());
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (had_)
        ::setenv(name_.c_str(), old_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

} // namespace orvex::test
