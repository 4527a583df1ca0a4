#pragma once

#include <functional>
#include <string>

namespace orvex::test {

// Runs body in a forked child and returns the text it returned, or a text starting with
// "child failed" when it did not finish. For what a test must not do to its own process:
// limit the size of the files it writes, or give up root. No test assertion may run in body.
std::string RunInChild(const std::function<std::string()>& body);

// Makes the calling process an ordinary user (nobody) when it runs as root, so that file
// permissions apply to it; does nothing otherwise. Returns false when that failed. Only for a
// child made by RunInChild.
bool DropRootPrivileges();

} // namespace orvex::test
