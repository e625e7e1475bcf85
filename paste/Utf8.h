#pragma once
#include <optional>
#include <string>

#include "core/Types.h"

namespace tovra {

// The bytes as a UTF-8 text, or absent when they are not well-formed UTF-8 (overlong forms,
// surrogates and code points beyond U+10FFFF included).
std::optional<std::string> decodeUtf8(const Bytes& bytes);

}  // namespace tovra
