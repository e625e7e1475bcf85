#include "text/HtmlReader.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "text/HtmlEntities.h"

namespace tovra {
namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char c) { return isAsciiLetter(c) || isAsciiDigit(c); }
bool isHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (asciiLower(text[at + i]) != prefix[i]) return false;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t cp) {
    char buffer[4];
    std::int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<std::uint8_t*>(buffer), length, 4, static_cast<UChar32>(cp), error);
    if (!error) out.append(buffer, static_cast<std::size_t>(length));
}

// ---- decoding

// The charset a <meta> tag of the document's first 1,024 bytes names, lowercased; empty if none.
std::string declaredCharset(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, 1024);
    for (std::size_t meta = 0; meta < head.size(); ++meta) {
        if (head[meta] != '<' || !startsWithNoCase(head, meta + 1, "meta")) continue;
        const std::size_t close = head.find('>', meta);
        const std::string_view tag = head.substr(meta, close == std::string_view::npos ? head.npos : close - meta);
        for (std::size_t at = 0; at + 7 <= tag.size(); ++at) {
            if (!startsWithNoCase(tag, at, "charset")) continue;
            std::size_t i = at + 7;
            while (i < tag.size() && isHtmlSpace(tag[i])) ++i;
            if (i == tag.size() || tag[i] != '=') continue;
            ++i;
            while (i < tag.size() && (isHtmlSpace(tag[i]) || tag[i] == '"' || tag[i] == '\'')) ++i;
            std::string label;
            while (i < tag.size() && label.size() < 40 &&
                   (isAsciiAlnum(tag[i]) || tag[i] == '-' || tag[i] == '_' || tag[i] == '.' || tag[i] == ':'))
                label += asciiLower(tag[i++]);
            if (!label.empty()) return label;
        }
        if (close == std::string_view::npos) break;
        meta = close;
    }
    return {};
}

struct HtmlConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// `bytes` through ICU's converter for `charset`; absent when ICU does not know it.
std::optional<std::string> convert(std::string_view bytes, const char* charset) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, HtmlConverterCloser> converter(ucnv_open(charset, &status));
    if (U_FAILURE(status) || !converter) return std::nullopt;
    const icu::UnicodeString text(bytes.data(), static_cast<std::int32_t>(bytes.size()), converter.get(), status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}

// UTF-8 with every ill-formed sequence as U+FFFD and without NUL characters (some owners
// add one at the end), so the reader below may treat the text as well-formed.
std::string wellFormedUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        while (i < length && s[i] < 0x80 && s[i] != 0) ++i;  // plain ASCII, copied as one run
        if (i > start) {
            out.append(bytes.data() + start, static_cast<std::size_t>(i - start));
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) appendUtf8(out, 0xFFFD);
        else if (c != 0) out.append(bytes.data() + start, static_cast<std::size_t>(i - start));
    }
    return out;
}

// At most `htmlReadLimit` bytes of the markup, as well-formed UTF-8.
std::string decodeMarkup(std::string_view bytes) {
    auto limited = [](std::string_view b) { return b.substr(0, std::min(b.size(), htmlReadLimit)); };
    if (bytes.size() >= 2 && (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))) {
        const char* charset = bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
        std::string_view units = limited(bytes.substr(2));
        units = units.substr(0, units.size() & ~std::size_t{1});
        if (std::optional<std::string> text = convert(units, charset)) return wellFormedUtf8(*text);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::string_view kept = limited(bytes);
    std::string charset = declaredCharset(kept);
    // As browsers read them: a page that calls itself Latin-1 or ASCII is windows-1252, and
    // one that claims UTF-16 while being bytes is UTF-8.
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii" || charset == "ascii")
        charset = "windows-1252";
    if (!charset.empty() && charset != "utf-8" && charset != "utf8" && !charset.starts_with("utf-16")) {
        if (std::optional<std::string> text = convert(kept, charset.c_str())) return wellFormedUtf8(*text);
    }
    // A cut inside a character would only add a replacement character at the end.
    if (kept.size() < bytes.size()) {
        while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80) kept.remove_suffix(1);
        if (!kept.empty() && static_cast<unsigned char>(kept.back()) >= 0xC0) kept.remove_suffix(1);
    }
    return wellFormedUtf8(kept);
}

// ---- what the elements do

enum class Role { inlineElement, block, lineBreak, row, cell, table, preformatted, hidden };

Role roleOf(std::string_view name) {
    struct Entry {
        std::string_view name;
        Role role;
    };
    // Sorted by name for a binary search.
    static constexpr std::array<Entry, 54> roles{{
        {"address", Role::block},     {"article", Role::block},   {"aside", Role::block},
        {"blockquote", Role::block},  {"body", Role::block},      {"br", Role::lineBreak},
        {"caption", Role::block},     {"center", Role::block},    {"dd", Role::block},
        {"details", Role::block},     {"dialog", Role::block},    {"dir", Role::block},
        {"div", Role::block},         {"dl", Role::block},        {"dt", Role::block},
        {"fieldset", Role::block},    {"figcaption", Role::block}, {"figure", Role::block},
        {"footer", Role::block},      {"form", Role::block},      {"h1", Role::block},
        {"h2", Role::block},          {"h3", Role::block},        {"h4", Role::block},
        {"h5", Role::block},          {"h6", Role::block},        {"header", Role::block},
        {"hgroup", Role::block},      {"hr", Role::block},        {"html", Role::block},
        {"iframe", Role::hidden},     {"legend", Role::block},    {"li", Role::block},
        {"listing", Role::preformatted}, {"main", Role::block},   {"menu", Role::block},
        {"nav", Role::block},         {"noembed", Role::hidden},  {"noframes", Role::hidden},
        {"ol", Role::block},          {"p", Role::block},         {"pre", Role::preformatted},
        {"script", Role::hidden},     {"section", Role::block},   {"style", Role::hidden},
        {"summary", Role::block},     {"table", Role::table},     {"td", Role::cell},
        {"template", Role::hidden},   {"textarea", Role::hidden}, {"th", Role::cell},
        {"title", Role::hidden},      {"tr", Role::row},          {"ul", Role::block},
    }};
    const auto it = std::lower_bound(roles.begin(), roles.end(), name,
                                     [](const Entry& e, std::string_view n) { return e.name < n; });
    return it != roles.end() && it->name == name ? it->role : Role::inlineElement;
}

// ---- the text as it is laid out

class Layout {
public:
    explicit Layout(std::size_t expected) { out_.reserve(expected); }

    // White space: collapsible between words, kept as it is in preformatted text.
    void whitespace(char32_t c) {
        if (preformatted_ > 0) {
            if (c == '\n' || c == '\r') return newline();
            return visible(c == '\t' ? "\t" : " ");
        }
        if (spaceAllowed_) pendingSpace_ = true;
    }
    void visible(std::string_view text) {
        if (pendingBreak_) out_ += '\n';
        else if (pendingSpace_) out_ += ' ';
        pendingBreak_ = pendingSpace_ = false;
        out_ += text;
        atLineStart_ = false;
        spaceAllowed_ = true;
        dropNewline_ = false;
    }
    void codePoint(char32_t c) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') return whitespace(c);
        if (c == 0xA0) return visible(" ");
        std::string encoded;
        appendUtf8(encoded, c);
        visible(encoded);
    }
    // A line feed in preformatted text (the first one right after the opening tag is markup).
    void newline() {
        if (dropNewline_) {
            dropNewline_ = false;
            return;
        }
        lineBreak();
    }
    // <br>: always a line of its own.
    void lineBreak() {
        if (pendingBreak_) out_ += '\n';
        out_ += '\n';
        pendingBreak_ = pendingSpace_ = false;
        atLineStart_ = true;
        spaceAllowed_ = false;
        dropNewline_ = false;
    }
    // The edge of a block: what follows starts a new line, however many edges meet here.
    void blockEdge() {
        pendingSpace_ = false;
        spaceAllowed_ = false;
        if (!atLineStart_) pendingBreak_ = true;
        dropNewline_ = false;
    }
    void rowEdge() {
        blockEdge();
        cellsInRow_ = 0;
    }
    void cellStart() {
        if (cellsInRow_++ > 0) {
            out_ += '\t';
            pendingBreak_ = pendingSpace_ = false;
            atLineStart_ = false;
        }
        spaceAllowed_ = false;
    }
    void preformattedStart() {
        blockEdge();
        ++preformatted_;
        dropNewline_ = true;
    }
    void preformattedEnd() {
        if (preformatted_ > 0) --preformatted_;
        blockEdge();
    }
    bool preformatted() const { return preformatted_ > 0; }

    std::string finish() {
        std::size_t begin = 0;
        while (begin < out_.size() && out_[begin] == '\n') ++begin;
        std::size_t end = out_.size();
        while (end > begin && out_[end - 1] == '\n') --end;
        out_.erase(end);
        out_.erase(0, begin);
        return std::move(out_);
    }

private:
    std::string out_;
    std::size_t cellsInRow_ = 0;
    int preformatted_ = 0;
    bool pendingSpace_ = false;
    bool pendingBreak_ = false;
    bool atLineStart_ = true;
    bool spaceAllowed_ = false;
    bool dropNewline_ = false;
};

// ---- the markup, read once from left to right

class HtmlTextReader {
public:
    HtmlTextReader(std::string_view text, Layout& layout) : text_(text), layout_(layout) {}

    void run() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '<') markup();
            else if (c == '&') reference();
            else if (c == '\r' && layout_.preformatted()) {
                // CR LF and a lone CR are one line feed.
                at_ += (at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ? 2 : 1;
                layout_.newline();
            } else if (isHtmlSpace(c)) {
                layout_.whitespace(static_cast<char32_t>(c));
                ++at_;
            } else {
                plainRun();
            }
        }
    }

private:
    static constexpr std::size_t npos = std::string_view::npos;

    // Characters up to the next markup, reference or white space, at once.
    void plainRun() {
        std::size_t end = at_;
        while (end < text_.size()) {
            const char c = text_[end];
            if (c == '<' || c == '&' || isHtmlSpace(c)) break;
            // A no-break space (C2 A0) is shown as a plain space but never collapses.
            if (c == '\xC2' && end + 1 < text_.size() && text_[end + 1] == '\xA0') break;
            ++end;
        }
        if (end == at_) {  // a no-break space
            layout_.visible(" ");
            at_ += 2;
            return;
        }
        layout_.visible(text_.substr(at_, end - at_));
        at_ = end;
    }

    void markup() {
        const std::size_t next = at_ + 1;
        if (next < text_.size() && isAsciiLetter(text_[next])) return tag(next, false);
        if (next < text_.size() && text_[next] == '/') {
            if (next + 1 < text_.size() && isAsciiLetter(text_[next + 1])) return tag(next + 1, true);
            return skipPast(">", next);  // "</>" or a bogus comment
        }
        if (text_.substr(next).starts_with("!--")) return comment(next + 3);
        if (next < text_.size() && (text_[next] == '!' || text_[next] == '?')) return skipPast(">", next);
        layout_.visible("<");  // a "<" that starts no markup is text
        at_ = next;
    }

    void comment(std::size_t from) {
        // "<!-->" and "<!--->" close at once.
        if (text_.substr(from).starts_with(">")) return void(at_ = from + 1);
        if (text_.substr(from).starts_with("->")) return void(at_ = from + 2);
        skipPast("-->", from);
    }

    // Moves past the next `end` at or after `from`; the rest of the text when there is none.
    void skipPast(std::string_view end, std::size_t from) {
        const std::size_t found = text_.find(end, from);
        at_ = found == npos ? text_.size() : found + end.size();
    }

    // A start or end tag whose name starts at `from`.
    void tag(std::size_t from, bool closing) {
        std::size_t i = from;
        std::array<char, 12> name{};
        std::size_t nameLength = 0;
        bool tooLong = false;
        while (i < text_.size() && !isHtmlSpace(text_[i]) && text_[i] != '/' && text_[i] != '>') {
            if (nameLength < name.size()) name[nameLength++] = asciiLower(text_[i]);
            else tooLong = true;
            ++i;
        }
        // Attributes: a ">" inside a quoted value does not close the tag.
        bool afterEquals = false;
        while (i < text_.size() && text_[i] != '>') {
            const char c = text_[i];
            if (afterEquals && (c == '"' || c == '\'')) {
                const std::size_t quote = text_.find(c, i + 1);
                i = quote == npos ? text_.size() : quote + 1;
                afterEquals = false;
                continue;
            }
            if (c == '=') afterEquals = true;
            else if (!isHtmlSpace(c)) afterEquals = false;
            ++i;
        }
        if (i >= text_.size()) {  // a tag the text ends in shows nothing
            at_ = text_.size();
            return;
        }
        at_ = i + 1;
        const Role role = tooLong ? Role::inlineElement : roleOf(std::string_view(name.data(), nameLength));
        apply(role, closing, std::string_view(name.data(), nameLength));
    }

    void apply(Role role, bool closing, std::string_view name) {
        switch (role) {
        case Role::inlineElement: return;
        case Role::block: return layout_.blockEdge();
        case Role::lineBreak: return layout_.lineBreak();  // "</br>" too, as browsers read it
        case Role::row:
        case Role::table: return layout_.rowEdge();
        case Role::cell:
            if (!closing) layout_.cellStart();
            return;
        case Role::preformatted: return closing ? layout_.preformattedEnd() : layout_.preformattedStart();
        case Role::hidden:
            if (!closing) skipElement(name);
            return;
        }
    }

    // Past the end tag of a hidden element (its content is no markup); the rest of the text
    // when it has none.
    void skipElement(std::string_view name) {
        std::size_t from = at_;
        while (true) {
            const std::size_t lt = text_.find("</", from);
            if (lt == npos) {
                at_ = text_.size();
                return;
            }
            const std::size_t after = lt + 2 + name.size();
            if (startsWithNoCase(text_, lt + 2, name) &&
                (after == text_.size() || isHtmlSpace(text_[after]) || text_[after] == '>' || text_[after] == '/')) {
                skipPast(">", after);
                return;
            }
            from = lt + 2;
        }
    }

    // "&name;", "&#ddd;" or "&#xhh;"; a "&" that starts none of them is text.
    void reference() {
        std::size_t i = at_ + 1;
        if (i < text_.size() && text_[i] == '#') {
            ++i;
            const bool hex = i < text_.size() && (text_[i] == 'x' || text_[i] == 'X');
            if (hex) ++i;
            const std::size_t digits = i;
            char32_t value = 0;
            while (i < text_.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text_[i])) != 0
                                            : isAsciiDigit(text_[i]))) {
                const char d = asciiLower(text_[i]);
                const char32_t digit = isAsciiDigit(d) ? char32_t(d - '0') : char32_t(d - 'a' + 10);
                value = std::min<char32_t>(value * (hex ? 16 : 10) + digit, 0x110000);  // saturates
                ++i;
            }
            if (i == digits) return literalAmpersand();
            if (i < text_.size() && text_[i] == ';') ++i;
            at_ = i;
            return layout_.codePoint(html::numericEntity(value));
        }
        std::size_t end = i;
        while (end < text_.size() && end - i < 32 && isAsciiAlnum(text_[end])) ++end;
        const std::string_view run = text_.substr(i, end - i);
        if (end < text_.size() && text_[end] == ';') {
            if (const std::optional<char32_t> c = html::namedEntity(run)) {
                at_ = end + 1;
                return layout_.codePoint(*c);
            }
        }
        if (const std::optional<html::LegacyMatch> legacy = html::legacyEntityPrefix(run)) {
            at_ = i + legacy->length;
            return layout_.codePoint(legacy->codePoint);
        }
        literalAmpersand();
    }

    void literalAmpersand() {
        layout_.visible("&");
        ++at_;
    }

    std::string_view text_;
    Layout& layout_;
    std::size_t at_ = 0;
};

}  // namespace

std::string plainTextFromHtml(const std::uint8_t* data, std::size_t size) {
    const std::string text = decodeMarkup(std::string_view(reinterpret_cast<const char*>(data), data ? size : 0));
    Layout layout(text.size());
    HtmlTextReader(text, layout).run();
    return layout.finish();
}

}  // namespace tovra
