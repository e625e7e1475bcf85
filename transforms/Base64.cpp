/*
 * Converts bytes to standard Base64 and back, three bytes to four characters at a time. Encoding
 * cannot fail and pads the last group. Decoding stops with an absent result at the first character
 * or padding that breaks the format.
 */
#include "transforms/Base64.h"

#include <array>
#include <cstdint>

namespace tovra::transforms {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of the alphabet, built at compile time. Characters outside it, "=" included, hold
// -1, so the decoder has to handle padding before it looks here.
constexpr std::array<int8_t, 256> decodeTable = [] {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    return table;
}();

}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One or two bytes are left over, and zero bits fill the last used character: "M" gives "TQ=="
    // and "Ma" gives "TWE=".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (rest == 2) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            if (c == '=') {
                // Padding only in the last group's last one or two places.
                if (!last || k < 2) return std::nullopt;
                ++padding;
                // The zero only keeps the shifts below valid; the padding count decides which
                // bytes are written.
                values[k] = 0;
                continue;
            }
            if (padding > 0) return std::nullopt;  // data after padding
            values[k] = decodeTable[static_cast<uint8_t>(c)];
            if (values[k] < 0) return std::nullopt;
        }
        const uint32_t v = static_cast<uint32_t>(values[0]) << 18 | static_cast<uint32_t>(values[1]) << 12 |
                           static_cast<uint32_t>(values[2]) << 6 | static_cast<uint32_t>(values[3]);
        // Each "=" drops one output byte: "TWE=" has one, so only "M" and "a" are written.
        out += static_cast<char>(v >> 16);
        if (padding < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

}  // namespace tovra::transforms
