/*
 * Turns RTF bytes into UTF-8 in one forward pass, without building a tree of groups. The main loop
 * hands backslash sequences to the control parser, which consumes them as fallback, changes the
 * group or document state, or emits characters. Bytes that need a code page collect in a buffer,
 * and a lone UTF-16 lead surrogate waits for its trail. Both must be flushed before later text is
 * written, or the output order breaks. Group state is saved at an opening brace and restored at
 * the closing one, while the document code page, the font map and the fallback count belong to the
 * whole reader.
 */
#include "text/RtfReader.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <map>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tovra {
namespace {

// Used until the document names a code page, and again when no converter opens for the page in
// force.
constexpr int defaultCodePage = 1252;

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Tries several spellings of the page in order, for example "windows-932", "cp932", "ibm-932", and
// keeps the first that opens. Null means none did.
ConverterPtr openCodePage(int codePage) {
    std::vector<std::string> names;
    if (codePage == 65001) names = {"UTF-8"};
    else if (codePage == 10000) names = {"macintosh"};
    else {
        std::string n = std::to_string(codePage);
        names = {"windows-" + n, "cp" + n, "ibm-" + n};
    }
    for (const auto& name : names) {
        // Must start fresh for each name: ICU functions return at once when the status passed in
        // already holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name.c_str(), &status);
        if (U_SUCCESS(status) && converter) return ConverterPtr(converter);
    }
    return nullptr;
}

// Windows code page of an RTF \fcharset value; 0 for "use the document's".
int codePageOfCharset(int charset) {
    static const std::map<int, int> table = {
        {0, 1252},   {2, 1252},    {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},
        {136, 950},  {161, 1253},  {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
        {204, 1251}, {222, 874},   {238, 1250}, {254, 437},  {255, 850}};
    auto it = table.find(charset);
    return it == table.end() ? 0 : it->second;
}

// The match is exact and case-sensitive. The set holds views of string literals, which live as
// long as the program.
bool isSkippedDestination(std::string_view word) {
    static const std::unordered_set<std::string_view> destinations = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor", "atndate",
        "atnref", "xe", "tc", "txe", "rxe", "fldinst", "datafield", "themedata", "colorschememapping",
        "listtable", "listoverridetable", "rsidtbl", "generator", "latentstyles", "datastore", "filetbl",
        "revtbl", "pgdsctbl", "xmlnstbl", "mmathPr", "userprops", "docvar", "bkmkstart", "bkmkend",
        "nonshppict", "shppict", "template", "expandedcolortbl", "listtext", "pntxta", "pntxtb", "private"};
    return destinations.count(word) != 0;
}

// Real documents nest a few dozen groups deep.
constexpr std::size_t maxGroupDepth = 1024;

// The settings that end with their group. A nested group starts with a copy, so a group inside a
// skipped one is skipped too unless a word in it turns text back on.
struct GroupState {
    bool skip = false;
    bool inFontTable = false;
    int unicodeSkip = 1;  // \ucN
    int codePage = 0;     // 0: the document's
};

class Reader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // Call once per reader: the result is moved out and the font map, code page and buffers are
    // not reset.
    std::string run() {
        std::vector<GroupState> stack;
        std::size_t uncountedDepth = 0;
        GroupState state;
        std::size_t i = 0;
        while (i < size_) {
            std::uint8_t c = data_[i];
            if (c == '{') {
                // Pending bytes must be decoded before the brace changes the state, because the
                // font's code page is part of it.
                flushBytes(state);
                // Past the deepest nesting kept, groups share the state of the one they are in:
                // a run of braces must not cost memory in proportion to its length.
                if (stack.size() < maxGroupDepth) {
                    stack.push_back(state);
                } else {
                    ++uncountedDepth;
                }
                fallbackLeft_ = 0;
                ++i;
            } else if (c == '}') {
                flushBytes(state);
                if (stack.empty()) break;
                // The uncounted groups are the innermost ones, so they close first. With 1,026
                // open groups, two closing braces only lower the counter and the third restores a
                // saved state.
                if (uncountedDepth > 0) {
                    --uncountedDepth;
                } else {
                    state = stack.back();
                    stack.pop_back();
                }
                fallbackLeft_ = 0;
                ++i;
                if (stack.empty()) break;  // the document's outermost group is closed
            } else if (c == '\\') {
                i = control(i + 1, state);
            } else if (c == '\r' || c == '\n') {
                ++i;
            } else {
                ++i;
                // One raw byte counts as one fallback character. Line breaks in the source were
                // passed over above and do not count.
                if (fallbackLeft_ > 0) {
                    --fallbackLeft_;
                    continue;
                }
                if (state.skip) continue;
                if (c < 0x80) {
                    flushBytes(state);
                    appendAscii(static_cast<char>(c));
                } else {
                    // Held back rather than decoded alone, since a character in a double-byte code
                    // page needs both of its bytes together.
                    pendingBytes_.push_back(static_cast<char>(c));
                }
            }
        }
        flushBytes(state);
        flushSurrogate();
        return std::move(out_);
    }

private:
    static bool isLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
    static int hexValue(std::uint8_t c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Parses one control word or symbol starting after the backslash; returns the next index.
    std::size_t control(std::size_t i, GroupState& state) {
        if (i >= size_) return i;
        std::uint8_t c = data_[i];
        if (!isLetter(c)) return symbol(i, state);
        // A word is cut at 32 letters; whatever follows is then read as ordinary text.
        std::size_t start = i;
        while (i < size_ && isLetter(data_[i]) && i - start < 32) ++i;
        std::string_view word(reinterpret_cast<const char*>(data_ + start), i - start);
        bool hasParameter = false;
        long long parameter = 0;
        bool negative = false;
        // The hyphen is a sign only when a digit follows; otherwise it stays in the input as text.
        if (i < size_ && data_[i] == '-' && i + 1 < size_ && isDigit(data_[i + 1])) {
            negative = true;
            ++i;
        }
        std::size_t digits = 0;
        while (i < size_ && isDigit(data_[i])) {
            // Digits after the tenth are consumed but ignored, so the 64-bit value cannot overflow
            // however long the number is.
            if (digits < 10) parameter = parameter * 10 + (data_[i] - '0');
            ++digits;
            ++i;
            hasParameter = true;
        }
        if (negative) parameter = -parameter;
        if (i < size_ && data_[i] == ' ') ++i;  // the delimiter belongs to the word
        // Comes before the fallback and skip checks because the raw bytes may contain braces or
        // backslashes that would upset the group count. The length is compared with what remains,
        // so the returned index never passes the end.
        if (word == "bin") {
            // Binary data is skipped whatever the state.
            std::size_t length = hasParameter && parameter > 0 ? static_cast<std::size_t>(parameter) : 0;
            return length > size_ - i ? size_ : i + length;
        }
        if (fallbackLeft_ > 0 && word != "u") {
            --fallbackLeft_;
            return i;
        }
        applyWord(word, hasParameter, static_cast<int>(parameter), state);
        return i;
    }

    std::size_t symbol(std::size_t i, GroupState& state) {
        std::uint8_t c = data_[i];
        if (c == '\'') {
            int high = i + 1 < size_ ? hexValue(data_[i + 1]) : -1;
            int low = i + 2 < size_ ? hexValue(data_[i + 2]) : -1;
            // Without two hex digits only the apostrophe is dropped, and the characters after it
            // are read as usual.
            if (high < 0 || low < 0) return i + 1;
            if (fallbackLeft_ > 0) {
                --fallbackLeft_;
            } else if (!state.skip) {
                // Values below 0x80 are buffered as well, because they can be the second byte of a
                // double-byte character: \'83\'5c stays together as 83 5C.
                pendingBytes_.push_back(static_cast<char>(high * 16 + low));
            }
            return i + 3;
        }
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            return i + 1;
        }
        if (c == '*') {
            // Lasts until the group closes, unless a result word in the same group clears it.
            state.skip = true;
            return i + 1;
        }
        if (state.skip) return i + 1;
        switch (c) {
        case '\\': case '{': case '}': flushBytes(state); appendAscii(static_cast<char>(c)); break;
        case '~': appendUnit(state, 0x00A0); break;
        case '_': appendUnit(state, 0x2011); break;
        // A backslash before a line break is a paragraph break. With CR LF, the CR gives the line
        // feed and the main loop ignores the LF.
        case '\r': case '\n': flushBytes(state); appendAscii('\n'); break;
        default: break;  // \- optional hyphen, \: index entry, \| formula
        }
        return i + 1;
    }

    void applyWord(std::string_view word, bool hasParameter, int parameter, GroupState& state) {
        if (word == "u" && hasParameter) {
            if (!state.skip) {
                int unit = parameter < 0 ? parameter + 65536 : parameter;
                appendUnit(state, static_cast<char16_t>(unit & 0xFFFF));
            }
            fallbackLeft_ = state.unicodeSkip;
            return;
        }
        if (word == "uc") {
            // Zero is valid and means no fallback follows; a missing or negative count becomes 1.
            state.unicodeSkip = hasParameter && parameter >= 0 ? parameter : 1;
            return;
        }
        // The last of these words wins, so \ansi\ansicpg1250 ends with 1250. They apply to text
        // whose font sets no code page.
        if (word == "ansicpg" && hasParameter) { documentCodePage_ = parameter; return; }
        if (word == "ansi") { documentCodePage_ = 1252; return; }
        if (word == "mac") { documentCodePage_ = 10000; return; }
        if (word == "pc") { documentCodePage_ = 437; return; }
        if (word == "pca") { documentCodePage_ = 850; return; }
        if (word == "fonttbl") {
            state.inFontTable = true;
            state.skip = true;
            return;
        }
        // Inside the font table, \f names the entry being defined instead of selecting a font, and
        // the font names stay out of the text because skip is set.
        if (state.inFontTable) {
            if (word == "f" && hasParameter) definingFont_ = parameter;
            else if (word == "fcharset" && hasParameter) {
                // Fills in a page only if none is recorded, while \cpg overwrites, so \cpg wins
                // whichever of the two comes first.
                if (!fontCodePages_.count(definingFont_)) fontCodePages_[definingFont_] = codePageOfCharset(parameter);
            } else if (word == "cpg" && hasParameter) fontCodePages_[definingFont_] = parameter;
            return;
        }
        if (word == "f" && hasParameter) {
            // The bytes collected so far belong to the previous font and must be decoded with its
            // page.
            flushBytes(state);
            auto it = fontCodePages_.find(parameter);
            state.codePage = it == fontCodePages_.end() ? 0 : it->second;
            return;
        }
        // Must run before the skip test below: an object's \result group inherits skip from
        // \object and has to turn text back on for itself.
        if (word == "result" || word == "fldrslt") {
            state.skip = false;
            return;
        }
        if (isSkippedDestination(word)) {
            state.skip = true;
            return;
        }
        // The words above change state and must work even in skipped groups; from here on they
        // only produce text.
        if (state.skip) return;
        if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") appendUnit(state, u'\n');
        else if (word == "tab" || word == "cell") appendUnit(state, u'\t');
        else if (word == "emdash") appendUnit(state, 0x2014);
        else if (word == "endash") appendUnit(state, 0x2013);
        else if (word == "emspace") appendUnit(state, 0x2003);
        else if (word == "enspace") appendUnit(state, 0x2002);
        else if (word == "qmspace") appendUnit(state, 0x2005);
        else if (word == "bullet") appendUnit(state, 0x2022);
        else if (word == "lquote") appendUnit(state, 0x2018);
        else if (word == "rquote") appendUnit(state, 0x2019);
        else if (word == "ldblquote") appendUnit(state, 0x201C);
        else if (word == "rdblquote") appendUnit(state, 0x201D);
        else if (word == "zwj") appendUnit(state, 0x200D);
        else if (word == "zwnj") appendUnit(state, 0x200C);
    }

    // Callers flush the pending bytes first; this settles only a waiting surrogate.
    void appendAscii(char c) {
        flushSurrogate();
        out_.push_back(c);
    }

    void appendUnit(GroupState& state, char16_t unit) {
        flushBytes(state);
        if (U16_IS_LEAD(unit)) {
            flushSurrogate();
            pendingLead_ = unit;
            return;
        }
        if (U16_IS_TRAIL(unit) && pendingLead_) {
            appendCodePoint(U16_GET_SUPPLEMENTARY(pendingLead_, unit));
            pendingLead_ = 0;
            return;
        }
        flushSurrogate();
        appendCodePoint(U16_IS_SURROGATE(unit) ? 0xFFFD : unit);
    }

    void flushSurrogate() {
        if (pendingLead_) {
            pendingLead_ = 0;
            appendCodePoint(0xFFFD);
        }
    }

    void appendCodePoint(UChar32 cp) {
        char buffer[4];
        int32_t length = 0;
        UBool error = false;
        U8_APPEND(buffer, length, 4, cp, error);
        if (!error) out_.append(buffer, static_cast<std::size_t>(length));
    }

    UConverter* converter(int codePage) {
        auto it = converters_.find(codePage);
        // A failed open is stored as null, so an unsupported page is not looked up again for each
        // run of bytes. The map owns the converters.
        if (it == converters_.end()) it = converters_.emplace(codePage, openCodePage(codePage)).first;
        return it->second.get();
    }

    void flushBytes(const GroupState& state) {
        if (pendingBytes_.empty()) return;
        // A waiting lead surrogate is older than the buffered bytes, since storing it flushes the
        // buffer, so it is written out first.
        flushSurrogate();
        int codePage = state.codePage ? state.codePage : documentCodePage_;
        UConverter* conv = converter(codePage);
        if (!conv) conv = converter(defaultCodePage);
        std::vector<UChar> units(pendingBytes_.size() * 2 + 4);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(conv);
        int32_t length = conv ? ucnv_toUChars(conv, units.data(), static_cast<int32_t>(units.size()),
                                              pendingBytes_.data(), static_cast<int32_t>(pendingBytes_.size()), &status)
                              : 0;
        // Cleared before the failure check, so a run that cannot be converted is dropped and not
        // mixed into the next one.
        pendingBytes_.clear();
        if (!conv || U_FAILURE(status)) return;
        for (int32_t k = 0; k < length;) {
            UChar32 cp;
            U16_NEXT(units.data(), k, length, cp);
            appendCodePoint(U_IS_SURROGATE(cp) ? 0xFFFD : cp);
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::string out_;
    // Consecutive bytes awaiting decoding under one code page.
    std::string pendingBytes_;
    char16_t pendingLead_ = 0;
    int fallbackLeft_ = 0;
    int documentCodePage_ = defaultCodePage;
    int definingFont_ = 0;
    std::map<int, int> fontCodePages_;
    std::map<int, ConverterPtr> converters_;
};

}  // namespace

std::optional<std::string> plainTextFromRtf(const std::uint8_t* data, std::size_t size) {
    static constexpr std::string_view header = "{\\rtf";
    // The length is tested before the view is built, so short input is not read past its end. A
    // document with the header but no visible text gives an empty string, not nullopt.
    if (!data || size < header.size() || std::string_view(reinterpret_cast<const char*>(data), header.size()) != header)
        return std::nullopt;
    return Reader(data, size).run();
}

}  // namespace tovra
