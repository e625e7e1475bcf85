#pragma once
// Internal to the detector (and its tests): redacted previews over whole texts and windows.
#include <cstddef>
#include <string>
#include <string_view>

namespace tovra::detect {

// The masked preview of the whole text, every finding of a full scan applied.
std::string redactedPreviewOfWholeText(std::string_view text, std::size_t maxLength);

// The same preview from windows at the text's start (see SecretDetector::redactedPreview).
// `textEndsHere` false: the text goes on beyond what is given.
std::string redactedPreviewInWindows(std::string_view text, bool textEndsHere, std::size_t maxLength);

}  // namespace tovra::detect
