#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Types.h"

namespace tovra {

// The plain text of an RTF document, as UTF-8: formatting dropped, groups of skipped
// destinations (font and colour tables, stylesheet, info, pictures, field instructions,
// headers, footers, "\*" destinations, ...) left out, "\par"/"\line" as line feeds, "\tab"
// as tabs, "\'hh" decoded through the document's code page ("\ansicpg", or a font's
// "\fcharset"/"\cpg"), "\uN" with its "\ucN" fallback skipped. Nothing when the bytes do not
// start with "{\rtf". Never throws for any input; stateless and thread-safe.
std::optional<std::string> plainTextFromRtf(const std::uint8_t* data, std::size_t size);
inline std::optional<std::string> plainTextFromRtf(const Bytes& data) {
    return plainTextFromRtf(data.data(), data.size());
}

}  // namespace tovra
