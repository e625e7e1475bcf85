#pragma once
#include <string>
#include <string_view>

namespace tovra {

// Lower-cases ASCII letters only; every other byte (UTF-8 included) passes unchanged.
// For identifiers, schemes, hosts and MIME types, which compare case-insensitively in ASCII.
inline std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace tovra
