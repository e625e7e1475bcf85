/*
 * Character-level transforms built on ICU. Most convert the UTF-8 input to UTF-16, work there by
 * code unit indexes, and convert back; validation and percent-encoding walk the UTF-8 bytes
 * directly. Case mapping uses the root locale, so results do not depend on the user's language
 * settings. Capitalizing and slugifying share one walk over grapheme clusters, which keeps
 * combining marks with their letter.
 */
#include "transforms/TextCase.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>

namespace tovra::transforms {
namespace {

// ICU puts U+FFFD in place of ill-formed sequences here, which is what the repair in wellFormed
// relies on.
icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The iterator keeps referring to the given string, so that string must outlive it and stay
// unchanged during the walk. Null when ICU cannot create one.
std::unique_ptr<icu::BreakIterator> characterBreaks(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iter(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return nullptr;
    iter->setText(text);
    return iter;
}

// Calls fn(start, end) for each character (grapheme cluster) of the text.
template <typename Fn>
void forEachCharacter(const icu::UnicodeString& text, Fn&& fn) {
    auto iter = characterBreaks(text);
    // Without an iterator the walk goes on by single code points, so the callers still see the
    // whole text, though marks are then separate from their letters.
    if (!iter) {
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) fn(i, text.moveIndex32(i, 1));
        return;
    }
    int32_t start = iter->first();
    for (int32_t end = iter->next(); end != icu::BreakIterator::DONE; start = end, end = iter->next()) fn(start, end);
}

}  // namespace

std::string wellFormed(std::string_view text) {
    // Valid text is copied as it is, without the round trip through UTF-16.
    if (isValidUtf8(text)) return std::string(text);
    return toUtf8(fromUtf8(text));
}

bool isValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int64_t>(bytes.size());
    int64_t i = 0;
    while (i < length) {
        // A shortcut for ASCII; the macro below handles longer sequences, advances the index
        // itself and gives a negative value for an ill-formed one.
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string uppercased(std::string_view text) { return toUtf8(fromUtf8(text).toUpper(icu::Locale::getRoot())); }

std::string lowercased(std::string_view text) { return toUtf8(fromUtf8(text).toLower(icu::Locale::getRoot())); }

// Words are runs between white space (spaces, tabs, line breaks); in each, the first character
// takes its title-case form and the rest lower case (lowered as a whole, so a final sigma
// stays final).
std::string capitalized(std::string_view text) {
    const icu::UnicodeString source = fromUtf8(text);
    const icu::Locale& root = icu::Locale::getRoot();
    icu::UnicodeString out;
    icu::UnicodeString rest;
    bool atWordStart = true;
    // Lowers and appends what has gathered since the word's first character. It must run before
    // white space is appended and once more after the walk, or the last word would lose its tail.
    auto flushRest = [&] {
        out.append(rest.toLower(root));
        rest.remove();
    };
    forEachCharacter(source, [&](int32_t start, int32_t end) {
        // A CR LF pair is one cluster and is copied whole.
        if (u_isUWhiteSpace(source.char32At(start))) {
            flushRest();
            out.append(source, start, end - start);
            atWordStart = true;
        } else if (atWordStart) {
            // The first character uses up the word start even when it is no letter: "hELLO"
            // becomes "Hello", but "(hello" stays "(hello".
            icu::UnicodeString first(source, start, end - start);
            out.append(first.toTitle(nullptr, root,
                                     U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT));
            atWordStart = false;
        } else {
            rest.append(source, start, end - start);
        }
    });
    flushRest();
    return toUtf8(out);
}

std::string trimmed(std::string_view text) {
    const icu::UnicodeString source = fromUtf8(text);
    int32_t start = 0;
    int32_t end = source.length();
    while (start < end && u_isUWhiteSpace(source.char32At(start))) start = source.moveIndex32(start, 1);
    // The end is exclusive, so each step looks at the code point before it; moving by code points
    // never splits a surrogate pair. Text of white space alone ends up empty.
    while (end > start) {
        const int32_t previous = source.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(source.char32At(previous))) break;
        end = previous;
    }
    return toUtf8(icu::UnicodeString(source, start, end - start));
}

// A character counts as a letter or number by its first code point, so an accented letter
// (with its combining marks) stays whole.
std::string slugified(std::string_view text) {
    const icu::UnicodeString lower = fromUtf8(text).toLower(icu::Locale::getRoot());
    icu::UnicodeString replaced;
    forEachCharacter(lower, [&](int32_t start, int32_t end) {
        const UChar32 c = lower.char32At(start);
        // The numeric type also lets through characters such as "½", which are not alphabetic.
        const bool keep = u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
                          u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
        if (keep) {
            replaced.append(lower, start, end - start);
        } else {
            replaced.append(u'-');
        }
    });
    // Runs of hyphens become one; none at either end.
    icu::UnicodeString collapsed;
    // A hyphen is skipped at the start or after another one, and the loop after this removes a
    // final one: "Hello, World!" is "hello--world-" here and ends as "hello-world".
    for (int32_t i = 0; i < replaced.length(); ++i) {
        const char16_t u = replaced.charAt(i);
        if (u == u'-' && (collapsed.isEmpty() || collapsed.charAt(collapsed.length() - 1) == u'-')) continue;
        collapsed.append(u);
    }
    while (!collapsed.isEmpty() && collapsed.charAt(collapsed.length() - 1) == u'-') collapsed.truncate(collapsed.length() - 1);
    return toUtf8(collapsed);
}

// Letters, marks and digits of every script stay; everything else becomes %XX per UTF-8 byte.
std::string percentEncodedNonAlphanumerics(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const std::string valid = wellFormed(text);
    const auto* s = reinterpret_cast<const uint8_t*>(valid.data());
    const auto length = static_cast<int64_t>(valid.size());
    std::string out;
    // The upper bound: each byte becomes at most three characters.
    out.reserve(valid.size() * 3);
    int64_t i = 0;
    while (i < length) {
        const int64_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // The decision is made once per code point and then applied to all its bytes: "é" stays as
        // it is, while "€" becomes "%E2%82%AC".
        const bool keep = c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
        for (int64_t k = start; k < i; ++k) {
            if (keep) {
                out.push_back(static_cast<char>(s[k]));
            } else {
                out.push_back('%');
                out.push_back(hex[s[k] >> 4]);
                out.push_back(hex[s[k] & 0xF]);
            }
        }
    }
    return out;
}

}  // namespace tovra::transforms
