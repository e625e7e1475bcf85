#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/PasteboardSnapshotParser.h"

// Text helpers behind the snapshot parser's rules.
namespace tovra::text {

// The first text type of the item holding non-empty, valid UTF-8, as a view into the map.
std::optional<std::string_view> itemText(const PasteboardSnapshotParser::TypeMap& item);

// Whether the lowercased text ends with `asciiSuffix`. Lowercases only the tail, so a huge
// text costs nothing extra.
bool lowercasedEndsWith(std::string_view text, std::string_view asciiSuffix);

// Stable ascending sort by Unicode code points of the NFC forms.
void sortByCanonicalCodePoints(std::vector<std::string>& types);

}  // namespace tovra::text
