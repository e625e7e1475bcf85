#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Unicode helpers for the capture rules, all on UTF-8 text. They accept any bytes: invalid
// sequences count as U+FFFD and never crash. None of them holds state; any thread may call.
namespace tovra::unicode {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Removes leading and trailing white space and line breaks (the Unicode White_Space set).
std::string_view trimmed(std::string_view text);

// Full Unicode lowercase mapping (root locale).
std::string lowercased(std::string_view text);

// The first `count` user-perceived characters (grapheme clusters); the whole text when it
// has fewer. Reads only as far as it needs.
std::string_view graphemePrefix(std::string_view text, std::size_t count);

// The number of grapheme clusters, counting no further than `limit + 1` so that
// "more than limit" is cheap on a huge text.
std::size_t graphemeCountUpTo(std::string_view text, std::size_t limit);

}  // namespace tovra::unicode
