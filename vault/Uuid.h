#pragma once
#include <string>

namespace tovra {

// A random (version 4) UUID in its 36-character upper-case hyphenated text form.
std::string makeUuidString();

}  // namespace tovra
