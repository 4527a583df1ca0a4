#pragma once

#include <string>
#include <string_view>

namespace orvex::test {

// Returns a text as a parameterised test's name, which may hold only letters, digits and '_':
// letters and digits stay, every other character becomes a word between underscores, so that
// "-59" is "minus_59" and "" is "empty". Two different texts give two different names.
std::string ParamName(std::string_view text);

} // namespace orvex::test
