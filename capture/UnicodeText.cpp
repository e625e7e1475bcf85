/*
 * Answers questions about UTF-8 text for the capture rules: whether it is valid, where its white
 * space ends, its lower case and its length in user-visible characters. Validation and trimming
 * scan the bytes directly, while case mapping and character boundaries come from ICU objects
 * opened anew for each call, so calls share no state. The functions returning a view point into
 * the caller's text, which must outlive the result. An ICU failure is not reported: each function
 * falls back to a simpler byte or ASCII rule.
 */
#include "capture/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <utility>

namespace tovra::unicode {
namespace {

// ICU allocates the UText when it is opened on a null pointer, and it must go back through
// utext_close(), not delete.
struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};
using UTextPtr = std::unique_ptr<UText, UTextCloser>;

struct CaseMapCloser {
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// Decodes the code point at `at`: (scalar, byte length), or (-1, 1) for an invalid sequence.
std::pair<UChar32, std::size_t> decodeAt(std::string_view text, std::size_t at) {
    // `at` must lie inside the text, since U8_NEXT reads the first byte unchecked. Four bytes hold
    // the longest sequence, and the cap keeps the length within int32_t for a text of any size.
    const std::size_t avail = std::min<std::size_t>(text.size() - at, 4);
    const auto* s = reinterpret_cast<const uint8_t*>(text.data() + at);
    int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(s, i, static_cast<int32_t>(avail), c);
    if (c < 0) return {-1, 1};
    return {c, static_cast<std::size_t>(i)};
}

// Walks grapheme boundaries from the start of `text`; calls `keepGoing(count, offset)`
// after each character and stops when it returns false. Returns false if ICU failed.
template <typename Visit>
bool forEachGrapheme(std::string_view text, Visit keepGoing) {
    UErrorCode status = U_ZERO_ERROR;
    UTextPtr ut(utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    if (U_FAILURE(status)) return false;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) return false;
    it->setText(ut.get(), status);
    if (U_FAILURE(status)) return false;
    std::size_t count = 0;
    // Over a UTF-8 UText the boundaries are byte offsets, so callers can cut the view with them
    // directly. The iterator starts at 0, so each next() gives the end of one character.
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next()) {
        ++count;
        if (!keepGoing(count, static_cast<std::size_t>(end))) break;
    }
    return true;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        // The lead byte fixes the length and may narrow the second byte's range; C0 and C1 are
        // refused because they could only begin overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;       // overlong
            if (c == 0xED) hi = 0x9F;       // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;       // overlong
            if (c == 0xF4) hi = 0x8F;       // above U+10FFFF
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the text, and must precede the reads of the
        // following bytes.
        if (n - i < len) return false;
        // ED A0 80, which would be the surrogate U+D800, fails here because A0 is above the limit
        // 9F.
        if (s[i + 1] < lo || s[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        }
        i += len;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto [c, len] = decodeAt(text, begin);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin += len;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the lead byte of the last sequence (at most three continuation bytes).
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const auto [c, len] = decodeAt(text, start);
        // The sequence must reach exactly to `end`. For "x", a space and a stray 80 byte, the step
        // back lands on the space, whose length 1 stops short of `end`, so the stray byte is kept
        // and trimming stops.
        if (c < 0 || start + len != end || !u_isUWhiteSpace(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string lowercased(std::string_view text) {
    if (text.empty()) return {};
    // A text too long for one ICU call, or a failed case map, falls back to ASCII lowering.
    auto asciiLowered = [&] {
        std::string out(text);
        for (char& ch : out) {
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        }
        return out;
    };
    // ICU takes int32_t lengths, and lowering can lengthen a text, so room is left for the result
    // to grow.
    if (text.size() > static_cast<std::size_t>(INT32_MAX / 3)) return asciiLowered();
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale is ICU's root, so the result does not vary with the user's language, as
    // with the Turkish dotless i.
    std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", 0, &status));
    if (U_FAILURE(status)) return asciiLowered();
    std::string out(text.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Reset for the retry, because ICU functions do nothing when handed a status that already
        // holds an error.
        status = U_ZERO_ERROR;
        const int32_t written = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()),
                                                     text.data(), static_cast<int32_t>(text.size()), &status);
        // On overflow `written` is the full length needed, so the second attempt fits. Twenty "İ"
        // take 40 bytes and get a buffer of 56, but lower to 60, so the buffer is made 60 and the
        // call repeated.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(written), '\0');
            continue;
        }
        if (U_FAILURE(status)) break;
        out.resize(static_cast<std::size_t>(written));
        return out;
    }
    return asciiLowered();
}

std::string_view graphemePrefix(std::string_view text, std::size_t count) {
    if (count == 0) return text.substr(0, 0);
    // Stays at the full size when the text has fewer than `count` characters.
    std::size_t endOffset = text.size();
    const bool ok = forEachGrapheme(text, [&](std::size_t seen, std::size_t offset) {
        if (seen == count) {
            endOffset = offset;
            return false;
        }
        return true;
    });
    if (!ok) return text.substr(0, std::min(text.size(), count));
    return text.substr(0, endOffset);
}

std::size_t graphemeCountUpTo(std::string_view text, std::size_t limit) {
    std::size_t total = 0;
    const bool ok = forEachGrapheme(text, [&](std::size_t seen, std::size_t) {
        total = seen;
        // Stops one past the limit: for 200 characters and a limit of 48 the result is 49, enough
        // to tell that the text is longer without walking all of it.
        return seen <= limit;
    });
    if (!ok) return std::min(text.size(), limit + 1);
    return total;
}

}  // namespace tovra::unicode
