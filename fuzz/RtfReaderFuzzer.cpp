// Any bytes through the RTF reader: it must never fail and must hand back well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "text/RtfReader.h"
#include "text/TextContent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = tovra::plainTextFromRtf(data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TOVRA_FUZZ_CHECK(text.has_value() == bytes.starts_with("{\\rtf"));
    if (text) TOVRA_FUZZ_CHECK(tovra::isValidUtf8(*text));
    // The same bytes as a pasteboard representation take the vault's full-text road.
    const auto searchable = tovra::searchableText("public.rtf", data, size);
    if (searchable) TOVRA_FUZZ_CHECK(tovra::isValidUtf8(*searchable));
    return 0;
}
