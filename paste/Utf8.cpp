/*
 * Validates the bytes in one forward pass, sequence by sequence, and copies them unchanged at the
 * end; the first malformed sequence gives absent, empty input an empty text.
 */
#include "paste/Utf8.h"

namespace tovra {

std::optional<std::string> decodeUtf8(const Bytes& bytes) {
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const std::uint8_t b = bytes[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;   // overlong
            if (b == 0xED) high = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;   // overlong
            if (b == 0xF4) high = 0x8F;  // beyond U+10FFFF
        } else {
            // Continuation bytes with no lead, C0 and C1 (always overlong), and F5 upwards.
            return std::nullopt;
        }
        // Keeps the reads below in bounds: for input E2 82, 0 + 3 > 2, so the cut-off sequence is
        // refused.
        if (i + length > n) return std::nullopt;
        if (bytes[i + 1] < low || bytes[i + 1] > high) return std::nullopt;
        for (size_t k = 2; k < length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return std::nullopt;
        i += length;
    }
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace tovra
