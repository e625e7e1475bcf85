#include "detect/TokenPattern.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace tovra::detect {
namespace {

bool isExtendOrFormat(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND) || u_charType(c) == U_FORMAT_CHAR;
}

bool isWordCharacter(UChar32 c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
           (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0 || c == 0x200C || c == 0x200D;
}

// The run of one segment's class that a position lies in, and the last word boundary in it,
// remembered per segment: the positions asked about only grow, so each run is walked once.
struct RunCache {
    int32_t start = -1;
    int32_t end = -1;
    int32_t lastBoundary = -2;  // -2: not looked for yet; -1: none in the run
};

int32_t runEnd(const char16_t* text, int32_t length, const TokenPattern::CharClass& chars, RunCache& cache,
               int32_t pos) {
    if (pos >= cache.start && pos < cache.end) return cache.end;
    int32_t end = pos;
    while (end < length && chars.contains(text[end])) ++end;
    if (pos >= cache.start) cache = RunCache{pos, end, -2};
    return end;
}

// The last word boundary in [from, to], or -1.
int32_t lastBoundaryIn(const char16_t* text, int32_t length, int32_t from, int32_t to) {
    for (int32_t q = to; q >= from; --q) {
        if (isWordBoundary(text, length, q)) return q;
    }
    return -1;
}

}  // namespace

TokenPattern::CharClass TokenPattern::CharClass::of(std::string_view members) {
    CharClass c;
    for (std::size_t i = 0; i < members.size(); ++i) {
        // "a-z" spans a range; a hyphen first or last is itself.
        if (i + 2 < members.size() && members[i + 1] == '-') {
            for (char ch = members[i]; ch <= members[i + 2]; ++ch) {
                const auto u = static_cast<unsigned>(ch);
                (u < 64 ? c.low : c.high) |= std::uint64_t{1} << (u % 64);
            }
            i += 2;
            continue;
        }
        const auto u = static_cast<unsigned>(members[i]);
        (u < 64 ? c.low : c.high) |= std::uint64_t{1} << (u % 64);
    }
    return c;
}

bool isWordBoundary(const char16_t* text, int32_t length, int32_t pos) {
    bool here = false;
    if (pos < length) {
        UChar32 c;
        U16_GET(text, 0, pos, length, c);
        if (isExtendOrFormat(c)) return false;
        here = isWordCharacter(c);
    }
    bool before = false;
    for (int32_t i = pos; i > 0;) {
        UChar32 c;
        U16_PREV(text, 0, i, c);
        if (!isExtendOrFormat(c)) {
            before = isWordCharacter(c);
            break;
        }
    }
    return here != before;
}

void TokenPattern::forEachMatch(const ScanText& scanText, const std::function<bool(int32_t, int32_t)>& onMatch) const {
    const char16_t* text = scanText.data();
    const int32_t length = scanText.length();
    std::vector<RunCache> caches(segments_.size());
    const auto prefixLength = static_cast<int32_t>(prefix_.size());

    // The end of the match starting at `at`, or -1.
    auto matchAt = [&](int32_t at) -> int32_t {
        if (length - at < prefixLength || !std::equal(prefix_.begin(), prefix_.end(), text + at) ||
            !isWordBoundary(text, length, at)) {
            return -1;
        }
        int32_t pos = at + prefixLength;
        for (std::size_t s = 0; s < segments_.size(); ++s) {
            const Segment& segment = segments_[s];
            RunCache& cache = caches[s];
            const int32_t end = runEnd(text, length, segment.chars, cache, pos);
            if (segment.separator != 0) {
                // The separator is outside the class, so only the whole run can be followed by it.
                if (end - pos < segment.min || end >= length || text[end] != segment.separator) return -1;
                pos = end + 1;
                continue;
            }
            // The last segment: the longest run that ends on a word boundary.
            const int32_t lowest = pos + segment.min;
            if (lowest > end) return -1;
            if (cache.start <= pos && pos < cache.end) {
                if (cache.lastBoundary == -2) cache.lastBoundary = lastBoundaryIn(text, length, cache.start + 1, end);
                return cache.lastBoundary >= lowest ? cache.lastBoundary : -1;
            }
            return lastBoundaryIn(text, length, lowest, end);
        }
        return -1;
    };

    for (int32_t at = 0; at < length;) {
        const int32_t end = matchAt(at);
        if (end > at) {
            if (!onMatch(at, end)) return;
            at = end;
        } else {
            ++at;
        }
    }
}

}  // namespace tovra::detect
