#pragma once
#include <optional>
#include <string_view>

namespace tovra::html {

// The code point of a named character reference written without its "&" and ";"; absent for
// names this reader does not know (the HTML 4 set and "apos").
std::optional<char32_t> namedEntity(std::string_view name);

// The longest prefix of `run` that names a character even without its ";" (the legacy names
// such as "amp", "nbsp" or "eacute"), as its length and code point; absent when none does.
struct LegacyMatch {
    std::size_t length;
    char32_t codePoint;
};
std::optional<LegacyMatch> legacyEntityPrefix(std::string_view run);

// The character a numeric reference stands for: control codes 0x80-0x9F as windows-1252
// reads them, and U+FFFD for zero, surrogates and values past U+10FFFF.
char32_t numericEntity(char32_t value);

}  // namespace tovra::html
