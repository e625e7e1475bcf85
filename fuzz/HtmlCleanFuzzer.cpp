// Any bytes as copied HTML: decoding, cleaning and reading never fail; what reaches the
// full-text index and the previews is trimmed, well-formed UTF-8, and so is the text a paste
// or a secret scan gets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "text/HtmlReader.h"
#include "text/TextContent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto text = tovra::searchableText("public.html", data, size);
    if (text) {
        TOVRA_FUZZ_CHECK(tovra::isValidUtf8(*text));
        TOVRA_FUZZ_CHECK(tovra::trimWhitespace(*text) == *text);
        const std::string preview = tovra::previewOfText(*text, 280);
        TOVRA_FUZZ_CHECK(tovra::isValidUtf8(preview));
    }
    const std::string read = tovra::plainTextFromHtml(data, size);
    TOVRA_FUZZ_CHECK(tovra::isValidUtf8(read));
    TOVRA_FUZZ_CHECK(!read.starts_with('\n') && !read.ends_with('\n'));
    if (tovra::isValidUtf8(bytes)) {
        const std::string cleaned = tovra::cleanHtml(bytes);
        TOVRA_FUZZ_CHECK(tovra::isValidUtf8(cleaned));
        TOVRA_FUZZ_CHECK(cleaned.find("  ") == std::string::npos);
    }
    return 0;
}
