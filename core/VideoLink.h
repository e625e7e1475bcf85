#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tovra {

// Recognises links to the video site and gives the URL of the video's thumbnail.
namespace VideoLink {
std::optional<std::string> thumbnailURL(std::string_view text);
}

}  // namespace tovra
