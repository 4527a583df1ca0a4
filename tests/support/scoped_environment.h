#pragma once

#include <string>
#include <utility>

namespace orvex::test {

// Sets an environment variable, or unsets it (value nullptr), for as long as it lives, and puts
// the old value back.
class ScopedEnvironment
{
public:
    ScopedEnvironment(std::string name, const char* value);
    ScopedEnvironment(std::string name, const std::string& value)
        : ScopedEnvironment(std::move(name), value.c_str())
    {
    }
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

} // namespace orvex::test
