#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Types.h"

namespace tovra {

// The text a reader sees in an HTML document, as UTF-8: tags, comments and the contents of
// script, style, title and similar elements dropped; entities decoded (named, decimal and
// hexadecimal; a no-break space becomes a plain space); white space collapsed as a browser
// does outside <pre>; a line feed for <br> and between blocks (paragraphs, headings, list
// items, table rows), a tab between table cells. The bytes are read as UTF-8 unless a
// byte-order mark or a <meta> charset in the first 1,024 bytes says otherwise; what does not
// decode becomes U+FFFD.
//
// Copied markup is outside input: the reader works in one pass, in time linear in its input
// whatever the nesting, never opens anything the markup names, and reads at most
// `htmlReadLimit` bytes of it (the rest of a larger document is left out). Never throws;
// stateless and thread-safe.
inline constexpr std::size_t htmlReadLimit = std::size_t{16} << 20;

std::string plainTextFromHtml(const std::uint8_t* data, std::size_t size);
inline std::string plainTextFromHtml(const Bytes& data) { return plainTextFromHtml(data.data(), data.size()); }
inline std::string plainTextFromHtml(std::string_view markup) {
    return plainTextFromHtml(reinterpret_cast<const std::uint8_t*>(markup.data()), markup.size());
}

}  // namespace tovra
