#pragma once
#include <string>

namespace tovra {

// A random (version 4) UUID in its 36-character upper-case hyphenated text form.
std::string makeUuidString();

// Whether `text` has that form (8-4-4-4-12 upper-case hexadecimal digits).
bool isUuidString(const std::string& text);

}  // namespace tovra
