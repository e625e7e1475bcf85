#pragma once
// Internal to the detector: the UTF-16 form ICU matches on, and grapheme walking.
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

namespace tovra::detect {

// A text prepared for ICU: UTF-16 with every ill-formed UTF-8 sequence read as U+FFFD, plus
// the byte offset of every 64th code unit so that match ranges map back to the caller's text
// (a table for every unit would cost twice the UTF-16 text itself). Keeps a view of the
// caller's bytes, which must outlive it. Texts longer than maxBytes are read up to that
// length (cut at a character boundary).
class ScanText {
public:
    static constexpr std::size_t maxBytes = std::size_t{1} << 30;

    explicit ScanText(std::string_view utf8);
    ScanText(const ScanText&) = delete;
    ScanText& operator=(const ScanText&) = delete;

    const char16_t* data() const { return units_.data(); }
    int32_t length() const { return static_cast<int32_t>(units_.size()); }
    // Read-only alias of the units, for matchers.
    const icu::UnicodeString& string() const { return alias_; }
    // Byte offset of a unit boundary; absent inside a surrogate pair.
    std::optional<std::size_t> byteOffset(int32_t unit) const;

private:
    static constexpr std::size_t checkpointStride = 64;

    std::string_view bytes_;
    std::u16string units_;
    std::vector<uint32_t> checkpoints_;  // byte offset of the code point holding unit k × stride
    icu::UnicodeString alias_;
};

// Walks the extended grapheme clusters of a UTF-16 range. Text without any code unit at or
// above U+0300 cannot hold combining marks, joiners or prepends, so there every unit is its
// own cluster except CR LF; only other text pays for a break iterator.
class GraphemeCursor {
public:
    GraphemeCursor(const char16_t* text, int32_t length);
    ~GraphemeCursor();
    GraphemeCursor(const GraphemeCursor&) = delete;
    GraphemeCursor& operator=(const GraphemeCursor&) = delete;

    // End of the cluster that starts at the current position (which then moves there);
    // -1 at the end of the range.
    int32_t next();
    int32_t position() const { return pos_; }

private:
    const char16_t* text_;
    int32_t length_;
    int32_t pos_ = 0;
    std::unique_ptr<icu::BreakIterator> iter_;
    struct UTextDeleter {
        void operator()(UText* t) const;
    };
    std::unique_ptr<UText, UTextDeleter> utext_;
};

// The clusters' boundaries: first entry 0, last entry length.
std::vector<int32_t> graphemeBoundaries(const char16_t* text, int32_t length);

// The first code point of a non-empty range.
UChar32 firstCodePoint(const char16_t* text, int32_t start, int32_t end);
// True when the range holds exactly one code point.
bool isSingleCodePoint(const char16_t* text, int32_t start, int32_t end);

// UTF-16 to UTF-8 (ill-formed units become U+FFFD).
std::string toUtf8(const char16_t* text, int32_t length);

}  // namespace tovra::detect
