#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Types.h"

namespace tovra {

// Text helpers of the vault's full-text rows and previews. Stateless, thread-safe and
// never throwing for any input.

// The searchable text of one representation: plain-text types decoded as UTF-8, RTF read
// as a document, HTML decoded and cleaned; nothing for other types and for bytes that do
// not decode.
std::optional<std::string> searchableText(std::string_view uti, const std::uint8_t* data, std::size_t size);
inline std::optional<std::string> searchableText(std::string_view uti, const Bytes& data) {
    return searchableText(uti, data.data(), data.size());
}

// Whether searchableText can give a text for this type at all (for some bytes).
bool mayHaveSearchableText(std::string_view uti);

// HTML markup to text: style/script/head elements, then every tag, become one space; six
// entities are decoded ("&amp;" first); white-space runs collapse to one space; the ends
// are trimmed. `html` must be valid UTF-8.
std::string cleanHtml(std::string_view html);

// The plain-text types: decoded as UTF-8 as they are.
bool isPlainTextType(std::string_view uti);
bool isValidUtf8(std::string_view text);
// Removes Unicode white space (line breaks included) at both ends.
std::string trimWhitespace(std::string_view text);
std::string_view trimmedView(std::string_view text);
// The first `count` user-perceived characters (grapheme clusters) of a UTF-8 text, each kept
// to its first `maxClusterCodePoints` code points (the longest emoji sequences have about a
// dozen; "Zalgo" text stacks thousands of marks on one letter).
inline constexpr std::size_t maxClusterCodePoints = 32;
std::string prefixGraphemes(std::string_view text, std::size_t count);
// A preview of a text: line feeds replaced by spaces, white space trimmed at both ends, then
// the first `count` grapheme clusters. Mostly-ASCII texts take a fast path with the same result.
std::string previewOfText(std::string_view text, std::size_t count);

}  // namespace tovra
