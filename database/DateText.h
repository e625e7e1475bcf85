#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/Types.h"

namespace tovra {

// The vault's storage form of a point in time: UTC "yyyy-MM-dd HH:mm:ss.SSS" (Gregorian,
// 24-hour, zero-padded). Fixed width, so text order is time order. Sub-millisecond parts
// are dropped (rounded toward the past).
std::string formatDateText(Timestamp time);
// Parses the form above; "yyyy-MM-dd HH:mm:ss" (no fraction) is accepted too. Anything
// else gives nothing.
std::optional<Timestamp> parseDateText(std::string_view text);

}  // namespace tovra
