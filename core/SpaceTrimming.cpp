/*
 * Trims blanks from both ends of UTF-8 text by decoding whole characters with ICU, and compares
 * application IDs on the trimmed views. The results are views into the caller's text, so that text
 * must outlive them.
 */
#include "core/SpaceTrimming.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace tovra {

bool isSpaceOrTab(char32_t c) {
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

std::string_view trimmedOfSpacesAndTabs(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // A negative `c` means ill-formed bytes, which stop the trimming and stay in the text.
        if (c < 0 || !isSpaceOrTab(static_cast<char32_t>(c))) break;
        begin = next;
    }
    std::int32_t end = length;
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c;
        // Steps back no further than `begin`; text made only of blanks never gets here, since
        // `begin` already equals `end`.
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !isSpaceOrTab(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

bool sameAppID(std::string_view a, std::string_view b) {
    const std::string_view x = trimmedOfSpacesAndTabs(a);
    const std::string_view y = trimmedOfSpacesAndTabs(b);
    // Bytes of multi-byte characters lie outside A to Z and pass unchanged.
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [&](char p, char q) { return fold(p) == fold(q); });
}

}  // namespace tovra
