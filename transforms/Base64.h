#pragma once
// Internal to the transforms: standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#include <optional>
#include <string>
#include <string_view>

namespace tovra::transforms {

std::string base64Encode(std::string_view bytes);
// Strict: the length is a multiple of four, padding only at the end, no other characters
// (no white space or line breaks). Absent when the text is not such Base64.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace tovra::transforms
