/*
 * Converts UTF-8 into the UTF-16 units ICU works on, maps unit positions back to byte offsets, and
 * walks text one user-visible character at a time. The ScanText constructor decodes the bytes once
 * and records sparse checkpoints; byteOffset later starts at a checkpoint and decodes the same
 * bytes again, so both loops must count units identically. GraphemeCursor steps through plain text
 * by itself and otherwise uses its own clone of one process-wide break iterator. Failure to set up
 * that iterator ends the process.
 */
#include "detect/ScanText.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tovra::detect {
namespace {

// One shared prototype; clones are cheap and each cursor owns its clone. Cloning a const
// iterator from several threads at once is safe in ICU.
const icu::BreakIterator& characterBreakPrototype() {
    // Initialised once, even with concurrent first callers, and never deleted, so it stays usable
    // for cloning until the process ends.
    static const icu::BreakIterator* prototype = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::BreakIterator* iter = icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status);
        if (U_FAILURE(status) || iter == nullptr) {
            std::fprintf(stderr, "tovra: cannot create the character break iterator: %s\n", u_errorName(status));
            std::abort();
        }
        return iter;
    }();
    return *prototype;
}

// Surrogates lie above 0x300 as well, so a text with any supplementary character also takes the
// break iterator.
bool needsBreakIterator(const char16_t* text, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] >= 0x300) return true;
    }
    return false;
}

}  // namespace

ScanText::ScanText(std::string_view utf8) {
    if (utf8.size() > maxBytes) {
        // The limit of 2^30 bytes also keeps every byte and unit offset within int32_t, which the
        // casts below rely on.
        std::size_t cut = maxBytes;
        while (cut > 0 && U8_IS_TRAIL(static_cast<uint8_t>(utf8[cut]))) --cut;
        utf8 = utf8.substr(0, cut);
    }
    bytes_ = utf8;
    // At most one unit per byte; written through a pointer, as this runs over whole copies.
    units_.resize(utf8.size());
    checkpoints_.reserve(utf8.size() / checkpointStride + 2);
    char16_t* out = units_.data();
    std::size_t n = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto total = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < total) {
        if (bytes[i] < 0x80) {  // ASCII: one byte, one unit
            if (n % checkpointStride == 0) checkpoints_.push_back(static_cast<uint32_t>(i));
            out[n++] = bytes[i++];
            continue;
        }
        const auto start = static_cast<uint32_t>(i);
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, total, c);
        // The checkpoint of a stride is the byte offset of the code point holding its first unit.
        const std::size_t after = n + (U_IS_BMP(c) ? 1 : 2);
        // The second test catches a pair that straddles a stride: with n = 63, after is 65, and 64
        // / 64 differs from 63 / 64, so unit 64 gets its checkpoint although no code point starts
        // there.
        if (n % checkpointStride == 0 || (after - 1) / checkpointStride != n / checkpointStride) {
            checkpoints_.push_back(start);
        }
        if (U_IS_BMP(c)) {
            out[n++] = static_cast<char16_t>(c);
        } else {
            out[n++] = static_cast<char16_t>(U16_LEAD(c));
            out[n++] = static_cast<char16_t>(U16_TRAIL(c));
        }
    }
    units_.resize(n);
    // Set only after the final resize, because the alias points into the buffer of units_ without
    // copying it.
    alias_.setTo(false, units_.data(), static_cast<int32_t>(units_.size()));
}

std::optional<std::size_t> ScanText::byteOffset(int32_t unit) const {
    const auto length = static_cast<int32_t>(units_.size());
    if (unit < 0 || unit > length) return std::nullopt;
    // Answered before the table is used: a length that is a multiple of 64 has no checkpoint of
    // its own.
    if (unit == length) return bytes_.size();
    const auto u = static_cast<std::size_t>(unit);
    if (U16_IS_TRAIL(units_[u]) && u > 0 && U16_IS_LEAD(units_[u - 1])) return std::nullopt;  // inside a pair
    // From the stride's checkpoint, walk the bytes as the conversion did, one code point at a time.
    const std::size_t stride = u / checkpointStride;
    std::size_t at = stride * checkpointStride;
    // If unit 64 is a trail, its checkpoint is the byte where the lead at unit 63 starts, so
    // counting must begin at 63.
    if (U16_IS_TRAIL(units_[at]) && at > 0 && U16_IS_LEAD(units_[at - 1])) --at;  // the pair began before
    const auto* bytes = reinterpret_cast<const uint8_t*>(bytes_.data());
    const auto total = static_cast<int32_t>(bytes_.size());
    auto i = static_cast<int32_t>(checkpoints_[stride]);
    // Stops exactly on u, since positions inside a pair were rejected above.
    while (at < u) {
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, total, c);
        at += U_IS_BMP(c) ? 1 : 2;
    }
    return static_cast<std::size_t>(i);
}

void GraphemeCursor::UTextDeleter::operator()(UText* t) const { utext_close(t); }

GraphemeCursor::GraphemeCursor(const char16_t* text, int32_t length) : text_(text), length_(length) {
    // Leaving iter_ null is what sends next() down its plain path.
    if (!needsBreakIterator(text, length)) return;
    UErrorCode status = U_ZERO_ERROR;
    utext_.reset(utext_openUChars(nullptr, text, length, &status));
    iter_.reset(characterBreakPrototype().clone());
    if (U_FAILURE(status) || !iter_ || !utext_) {
        std::fprintf(stderr, "tovra: cannot walk characters: %s\n", u_errorName(status));
        std::abort();
    }
    iter_->setText(utext_.get(), status);
    iter_->first();
}

// Defined here because the header only forward-declares BreakIterator, and deleting it needs the
// complete type.
GraphemeCursor::~GraphemeCursor() = default;

int32_t GraphemeCursor::next() {
    if (pos_ >= length_) return -1;
    if (iter_) {
        const int32_t end = iter_->next();
        pos_ = end == icu::BreakIterator::DONE ? length_ : end;
        return pos_;
    }
    if (text_[pos_] == u'\r' && pos_ + 1 < length_ && text_[pos_ + 1] == u'\n') {
        pos_ += 2;
    } else {
        pos_ += 1;
    }
    return pos_;
}

std::vector<int32_t> graphemeBoundaries(const char16_t* text, int32_t length) {
    // n clusters give n + 1 entries; an empty text gives just {0}.
    std::vector<int32_t> bounds{0};
    GraphemeCursor cursor(text, length);
    for (int32_t end = cursor.next(); end >= 0; end = cursor.next()) bounds.push_back(end);
    return bounds;
}

UChar32 firstCodePoint(const char16_t* text, int32_t start, int32_t end) {
    UChar32 c;
    U16_NEXT(text, start, end, c);
    return c;
}

bool isSingleCodePoint(const char16_t* text, int32_t start, int32_t end) {
    if (start >= end) return false;
    // A surrogate pair is stepped over whole, while "e" + U+0301 leaves start one short of end and
    // yields false.
    U16_FWD_1(text, start, end);
    return start == end;
}

std::string toUtf8(const char16_t* text, int32_t length) {
    std::string out;
    icu::UnicodeString(false, text, length).toUTF8String(out);
    return out;
}

}  // namespace tovra::detect
