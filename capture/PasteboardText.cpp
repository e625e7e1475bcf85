#include "capture/PasteboardText.h"

#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "capture/UnicodeText.h"
#include "core/UrlComponents.h"

namespace tovra {
namespace {

constexpr std::array<std::string_view, 5> textSourceTypes{
    "public.utf8-plain-text", "public.plain-text", "public.text", "public.url", "public.url-name"};

constexpr std::array<std::string_view, 8> imagePathSuffixes{".png", ".jpg", ".jpeg", ".gif",
                                                            ".heic", ".tiff", ".webp", ".bmp"};

constexpr std::array<std::string_view, 27> codeTokens{
    "{",       "}",       "();",      "()",       "=>",     "->",      "::",
    "func ",   "def ",    "class ",   "import ",  "const ", "let ",    "var ",
    "function ", "</",    "/>",       "#include", "public ", "private ", "return ",
    "console.", "print(", "=== ",     "!== ",     "    ",   "\t"};

constexpr std::array<std::string_view, 4> colorFunctionPrefixes{"rgb(", "rgba(", "hsl(", "hsla("};

// The address pattern ^[A-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Z0-9](?:[A-Z0-9-]*[A-Z0-9])?(?:\.[A-Z0-9](?:[A-Z0-9-]*[A-Z0-9])?)+$
// written so that it cannot backtrack: ICU takes exponential time over the plain form on texts like
// "x@aa.aa.aa.aa...aa.!", so a copy of a hundred characters stalled capture. A label is always
// followed by "." or the end, so it takes its whole run of [A-Z0-9-] and must not end in "-": a
// possessive run with a look-behind accepts exactly the same texts.
constexpr const char* emailPatternText =
    "^[A-Z0-9.!#$%&'*+/=?^_`{|}~-]++@[A-Z0-9][A-Z0-9-]*+(?<!-)(?:\\.[A-Z0-9][A-Z0-9-]*+(?<!-))+$";

// Compiled once and shared: a RegexPattern is immutable, each match gets its own matcher.
const icu::RegexPattern* emailPattern() {
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(emailPatternText), UREGEX_CASE_INSENSITIVE, parseError, status));
        if (U_FAILURE(status)) p.reset();
        return p;
    }();
    return pattern.get();
}

struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};

bool isHexDigit(UChar32 c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return true;
    // Full-width digits and letters A-F, a-f.
    return (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF26) || (c >= 0xFF41 && c <= 0xFF46);
}

// Calls `visit` with each scalar of valid UTF-8 text; false as soon as `visit` says so or the
// text is invalid.
template <typename Visit>
bool allScalars(std::string_view s, Visit visit) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto n = static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
    int32_t i = 0;
    while (i < n) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, n, c);
        if (c < 0 || !visit(c)) return false;
    }
    return true;
}

}  // namespace

namespace text {

std::optional<std::string_view> itemText(const PasteboardSnapshotParser::TypeMap& item) {
    for (const auto type : textSourceTypes) {
        const auto it = item.find(std::string(type));
        if (it == item.end() || it->second.empty()) continue;
        const std::string_view s(reinterpret_cast<const char*>(it->second.data()), it->second.size());
        if (unicode::isValidUtf8(s)) return s;
    }
    return std::nullopt;
}

bool lowercasedEndsWith(std::string_view textIn, std::string_view asciiSuffix) {
    // Case mapping works character by character, so the last few characters decide.
    constexpr std::size_t tailBytes = 32;
    std::size_t start = textIn.size() > tailBytes ? textIn.size() - tailBytes : 0;
    while (start < textIn.size() && (static_cast<unsigned char>(textIn[start]) & 0xC0) == 0x80) ++start;
    return std::string_view(unicode::lowercased(textIn.substr(start))).ends_with(asciiSuffix);
}

void sortByCanonicalCodePoints(std::vector<std::string>& types) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    auto key = [&](const std::string& s) {
        const bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii || nfc == nullptr || U_FAILURE(status)) return s;
        UErrorCode st = U_ZERO_ERROR;
        const icu::UnicodeString normalized = nfc->normalize(icu::UnicodeString::fromUTF8(s), st);
        if (U_FAILURE(st)) return s;
        std::string out;
        normalized.toUTF8String(out);
        return out;
    };
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(types.size());
    for (auto& t : types) keyed.emplace_back(key(t), std::move(t));
    // UTF-8 byte order is code point order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < types.size(); ++i) types[i] = std::move(keyed[i].second);
}

}  // namespace text

bool PasteboardSnapshotParser::isURL(std::string_view textIn) {
    const std::string_view t = unicode::trimmed(textIn);
    if (t.empty() || t.find(' ') != std::string_view::npos || t.find('\n') != std::string_view::npos) return false;
    if (t.find("://") == std::string_view::npos) return false;
    return UrlComponents::parse(t).has_value();
}

bool PasteboardSnapshotParser::isEmail(std::string_view textIn) {
    // Exactly one "@" can match; checking first spares the regex on long texts.
    const auto at = textIn.find('@');
    if (at == std::string_view::npos || textIn.find('@', at + 1) != std::string_view::npos) return false;
    const icu::RegexPattern* pattern = emailPattern();
    if (pattern == nullptr) return false;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextCloser> ut(
        utext_openUTF8(nullptr, textIn.data(), static_cast<int64_t>(textIn.size()), &status));
    if (U_FAILURE(status)) return false;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(status));
    if (U_FAILURE(status) || !matcher) return false;
    matcher->reset(ut.get());
    const bool matched = matcher->matches(status);
    return U_SUCCESS(status) && matched;  // a regex that runs out of stack is no match
}

bool PasteboardSnapshotParser::isColorString(std::string_view textIn) {
    if (textIn.empty() || textIn.find('\n') != std::string_view::npos) return false;
    if (textIn.size() > 48 && unicode::graphemeCountUpTo(textIn, 48) > 48) return false;
    if (textIn.front() == '#') {
        std::size_t digits = 0;
        const bool allHex = allScalars(textIn.substr(1), [&](UChar32 c) {
            ++digits;
            return isHexDigit(c);
        });
        return allHex && (digits == 3 || digits == 4 || digits == 6 || digits == 8);
    }
    const std::string lower = unicode::lowercased(textIn);
    const std::string_view l = lower;
    if (!l.ends_with(")")) return false;
    const auto prefix = std::find_if(colorFunctionPrefixes.begin(), colorFunctionPrefixes.end(),
                                     [&](std::string_view p) { return l.starts_with(p); });
    if (prefix == colorFunctionPrefixes.end()) return false;
    const std::string_view inside = l.substr(prefix->size(), l.size() - prefix->size() - 1);
    if (inside.empty()) return false;
    return allScalars(inside, [](UChar32 c) {
        return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '%' || c == '/' || c == 0x00B0 || c == ' ';
    });
}

bool PasteboardSnapshotParser::looksLikeCode(std::string_view textIn) {
    int found = 0;
    for (const auto token : codeTokens) {
        if (textIn.find(token) != std::string_view::npos) ++found;
    }
    if (found >= 3) return true;
    return found == 2 && textIn.find('\n') != std::string_view::npos;
}

bool PasteboardSnapshotParser::isImagePath(std::string_view textIn) {
    return std::any_of(imagePathSuffixes.begin(), imagePathSuffixes.end(),
                       [&](std::string_view suffix) { return text::lowercasedEndsWith(textIn, suffix); });
}

}  // namespace tovra
