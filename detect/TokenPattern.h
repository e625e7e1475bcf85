#pragma once
// Internal to the detector: credential shapes matched in time linear in the text.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "detect/ScanText.h"

namespace tovra::detect {

// A word-bounded token of the shape  \b prefix seg sep seg sep ... seg \b  where each segment
// is at least `min` characters of one ASCII class that holds none of the separators (a JSON
// web token: "eyJ", then three runs of Base64url characters joined by dots).
//
// A backtracking engine spends, on every candidate, time in proportion to the run after it;
// where the class holds a character that is no word character (the hyphen of "-eyJaaaa…"),
// every "eyJ" after a hyphen starts a candidate inside the same run, and a run of n characters
// without the dot costs n² steps: a step budget then ends the scan before a token further on.
// Here every run is measured once: a segment's end depends only on the run it lies in, and
// where in that run the last word boundary sits is remembered per run, so the leftmost
// non-overlapping matches come out in one pass, exactly as the equivalent ICU pattern gives
// them.
class TokenPattern {
public:
    // Bit set over ASCII: which characters a segment may hold.
    struct CharClass {
        std::uint64_t low = 0;   // code units 0-63
        std::uint64_t high = 0;  // code units 64-127
        bool contains(char16_t u) const {
            if (u < 64) return (low >> u) & 1u;
            if (u < 128) return (high >> (u - 64)) & 1u;
            return false;
        }
        static CharClass of(std::string_view members);
    };
    struct Segment {
        CharClass chars;
        int32_t min = 1;         // no upper limit
        char16_t separator = 0;  // what follows the run; 0 for the last segment (a word boundary)
    };

    // `prefix`: literal, after the leading word boundary.
    TokenPattern(std::u16string_view prefix, std::vector<Segment> segments)
        : prefix_(prefix), segments_(std::move(segments)) {}

    // Calls onMatch(start, end) (UTF-16 offsets) for every leftmost non-overlapping match, in
    // text order, until it returns false.
    void forEachMatch(const ScanText& text, const std::function<bool(int32_t, int32_t)>& onMatch) const;

private:
    std::u16string_view prefix_;
    std::vector<Segment> segments_;
};

// ICU's simple word boundary (no UREGEX_UWORD) at `pos`: combining marks and format
// characters are looked through, and a word character is one of
// [\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\u200c\u200d].
bool isWordBoundary(const char16_t* text, int32_t length, int32_t pos);

}  // namespace tovra::detect
