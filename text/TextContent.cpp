#include "text/TextContent.h"

#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "text/RtfReader.h"

namespace tovra {
namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Compiled once; RegexPattern is immutable and safe to share, each call makes its own matcher.
// The element and tag steps are scanned by hand over the matches of their literal parts: a
// regex search for "<style[^>]*>[\s\S]*?</style>" or "<[^>]+>" restarts at every "<" and reads
// to the end of the text when nothing closes, which takes minutes on large copied pages.
struct HtmlPatterns {
    struct Element {
        std::unique_ptr<icu::RegexPattern> open;   // "<name", case-insensitive
        std::unique_ptr<icu::RegexPattern> close;  // "</name>", case-insensitive
    };
    std::array<Element, 3> elements;
    std::unique_ptr<icu::RegexPattern> whitespace;

    HtmlPatterns() {
        const char* names[] = {"style", "script", "head"};
        for (size_t i = 0; i < elements.size(); ++i) {
            elements[i].open = compile(std::string("<") + names[i], UREGEX_CASE_INSENSITIVE);
            elements[i].close = compile(std::string("</") + names[i] + ">", UREGEX_CASE_INSENSITIVE);
        }
        whitespace = compile("\\s+", 0);
    }

    static std::unique_ptr<icu::RegexPattern> compile(const std::string& pattern, uint32_t flags) {
        UParseError parseError;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), flags, parseError, status));
        return U_SUCCESS(status) ? std::move(compiled) : nullptr;
    }
};

const HtmlPatterns& htmlPatterns() {
    static const HtmlPatterns patterns;
    return patterns;
}

void replaceAll(const icu::RegexPattern* pattern, icu::UnicodeString& text) {
    if (!pattern) return;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status)) return;
    icu::UnicodeString result = matcher->replaceAll(icu::UnicodeString(u" "), status);
    if (U_SUCCESS(status)) text = result;
}

// Start and end of every match of a literal pattern, left to right (they cannot overlap:
// each holds exactly one "<", at its start).
std::vector<std::pair<int32_t, int32_t>> literalMatches(const icu::RegexPattern* pattern, const icu::UnicodeString& text) {
    std::vector<std::pair<int32_t, int32_t>> found;
    if (!pattern) return found;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status)) return found;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        if (U_FAILURE(status)) break;
        found.emplace_back(start, end);
    }
    return found;
}

// Replaces every match of "<name[^>]*>[\s\S]*?</name>" by one space, in one pass: a match
// runs from an opening "<name" through its first ">" to the first closing tag after that.
void removeElements(const HtmlPatterns::Element& element, icu::UnicodeString& text) {
    const auto opens = literalMatches(element.open.get(), text);
    if (opens.empty()) return;
    const auto closes = literalMatches(element.close.get(), text);
    icu::UnicodeString out;
    int32_t copied = 0;
    std::size_t close = 0;
    for (const auto& [start, end] : opens) {
        if (start < copied) continue;
        const int32_t gt = text.indexOf(u'>', end);
        if (gt < 0) break;  // no later opening has a ">" either
        while (close < closes.size() && closes[close].first <= gt) ++close;
        if (close == closes.size()) break;  // nothing closes this or any later opening
        out.append(text, copied, start - copied).append(u' ');
        copied = closes[close].second;
    }
    if (copied == 0) return;
    out.append(text, copied, text.length() - copied);
    text = std::move(out);
}

// Replaces every match of "<[^>]+>" by one space, in one pass.
void removeTags(icu::UnicodeString& text) {
    icu::UnicodeString out;
    int32_t copied = 0;
    int32_t lt = text.indexOf(u'<');
    while (lt >= 0) {
        const int32_t gt = text.indexOf(u'>', lt + 1);
        if (gt < 0) break;
        if (gt == lt + 1) {  // "<>" holds no tag
            lt = text.indexOf(u'<', gt);
            continue;
        }
        out.append(text, copied, lt - copied).append(u' ');
        copied = gt + 1;
        lt = text.indexOf(u'<', copied);
    }
    if (copied == 0) return;
    out.append(text, copied, text.length() - copied);
    text = std::move(out);
}

// Literal replacement left to right, like UnicodeString::findAndReplace but in one pass
// (findAndReplace moves the whole tail for every occurrence).
void replaceLiteral(icu::UnicodeString& text, const icu::UnicodeString& from, const icu::UnicodeString& to) {
    int32_t at = text.indexOf(from);
    if (at < 0) return;
    icu::UnicodeString out;
    int32_t copied = 0;
    while (at >= 0) {
        out.append(text, copied, at - copied).append(to);
        copied = at + from.length();
        at = text.indexOf(from, copied);
    }
    out.append(text, copied, text.length() - copied);
    text = std::move(out);
}

}  // namespace

bool isPlainTextType(std::string_view uti) {
    return uti == "public.utf8-plain-text" || uti == "public.plain-text" || uti == "public.text" ||
           uti == "public.url" || uti == "public.url-name" || uti == "public.source-code" ||
           endsWith(uti, "plain-text");
}

bool isValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string trimWhitespace(std::string_view text) { return std::string(trimmedView(text)); }

std::string_view trimmedView(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(s, 0, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

std::string cleanHtml(std::string_view html) {
    const HtmlPatterns& patterns = htmlPatterns();
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(html.data(), static_cast<int32_t>(html.size())));
    for (const auto& element : patterns.elements) removeElements(element, text);
    removeTags(text);
    static const std::pair<const char16_t*, const char16_t*> entities[] = {
        {u"&nbsp;", u" "}, {u"&amp;", u"&"}, {u"&lt;", u"<"}, {u"&gt;", u">"}, {u"&quot;", u"\""}, {u"&#39;", u"'"}};
    for (const auto& [entity, replacement] : entities) {
        replaceLiteral(text, icu::UnicodeString(entity), icu::UnicodeString(replacement));
    }
    replaceAll(patterns.whitespace.get(), text);
    std::string out;
    text.toUTF8String(out);
    return trimWhitespace(out);
}

namespace {

bool isRtfType(std::string_view uti) {
    return uti == "public.rtf" || endsWith(uti, ".rtf") || uti == "com.apple.flat-rtfd";
}

bool isHtmlType(std::string_view uti) { return uti == "public.html" || endsWith(uti, ".html"); }

}  // namespace

bool mayHaveSearchableText(std::string_view uti) {
    return isPlainTextType(uti) || isRtfType(uti) || isHtmlType(uti);
}

std::optional<std::string> searchableText(std::string_view uti, const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    if (isPlainTextType(uti)) {
        if (!isValidUtf8(bytes)) return std::nullopt;
        return std::string(bytes);
    }
    if (isRtfType(uti)) return plainTextFromRtf(data, data ? size : 0);
    if (isHtmlType(uti)) {
        if (!isValidUtf8(bytes)) return std::nullopt;
        std::string cleaned = cleanHtml(bytes);
        if (cleaned.empty()) return std::nullopt;
        return cleaned;
    }
    return std::nullopt;
}

std::string prefixGraphemes(std::string_view text, std::size_t count) {
    // Fewer bytes than either limit: fewer clusters, and fewer code points in each.
    if (text.size() <= std::min(count, maxClusterCodePoints)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // Creating a break iterator is costly; each thread keeps one.
    thread_local std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (!breaks) return std::string(text);
    status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    breaks->setText(ut, status);
    if (U_FAILURE(status)) {
        utext_close(ut);
        return std::string(text);
    }
    // UTF-8 UText indexes are byte offsets into the text.
    std::string out;
    int32_t start = breaks->first();
    for (std::size_t i = 0; i < count; ++i) {
        const int32_t next = breaks->next();
        if (next == icu::BreakIterator::DONE) break;
        // Keep the cluster's first code points only: no writing system needs more, and a text
        // shaper spends on one cluster of thousands of stacked marks as much as on a page.
        int32_t end = start;
        for (std::size_t points = 0; end < next && points < maxClusterCodePoints; ++points) {
            U8_FWD_1(text.data(), end, next);
        }
        out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
        start = next;
    }
    breaks->setText(icu::UnicodeString());  // drop the reference to `ut` before closing it
    utext_close(ut);
    return out;
}

std::string previewOfText(std::string_view text, std::size_t count) {
    // '\n' is white space itself, so trimming first and replacing afterwards is the same.
    std::string_view trimmed = trimmedView(text);
    auto isAscii = [](std::string_view bytes) {
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        }
        return true;
    };
    std::string out;
    // Once line feeds are spaces, every ASCII byte is one grapheme cluster, and an ASCII
    // byte after the cut cannot extend the last cluster.
    std::size_t probe = std::min(trimmed.size(), count + 1);
    if (isAscii(trimmed.substr(0, probe))) {
        out.assign(trimmed.substr(0, std::min(trimmed.size(), count)));
        std::replace(out.begin(), out.end(), '\n', ' ');
        return out;
    }
    out.assign(trimmed);
    std::replace(out.begin(), out.end(), '\n', ' ');
    return prefixGraphemes(out, count);
}

}  // namespace tovra
