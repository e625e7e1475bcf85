#pragma once
// Internal to the transforms: the character-level transforms over valid UTF-8.
#include <string>
#include <string_view>

namespace tovra::transforms {

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string wellFormed(std::string_view text);
// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);
std::string capitalized(std::string_view text);
std::string trimmed(std::string_view text);
std::string slugified(std::string_view text);
std::string percentEncodedNonAlphanumerics(std::string_view text);

}  // namespace tovra::transforms
