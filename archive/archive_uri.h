#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvex::archive {

// The scheme of a location written as a URI ("mysql" for "mysql://…"), empty for a path.
std::string_view SchemeOf(std::string_view location);

// Every text that may be a password in location, as it is written and as libpq reads it: what
// a message is to hide. Several readings count, so that a URI that is written wrongly hides its
// password too.
std::vector<std::string> PasswordsIn(std::string_view location);

// text with every one of passwords replaced by "***".
std::string HidePasswords(std::string text, const std::vector<std::string>& passwords);

// Whether libpq would read the user part of uri otherwise than a person does: an '@' or a '/'
// written as it is in the user name or the password, so that the password would become part of
// the host, the port or the database.
bool UserPartIsAmbiguous(std::string_view uri);

} // namespace orvex::archive
