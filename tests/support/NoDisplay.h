#pragma once
// Display names that nothing on this machine answers, for programs that must cope without one.

#include <string>

namespace testsupport {

// ":N" for the lowest N from 90 with no X server's lock file or socket.
std::string UnansweredX11Display();

} // namespace testsupport
