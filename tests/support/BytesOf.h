#pragma once
// Bytes holding a text as it stands: the payloads of the pasteboard and importer tables.
#include <string_view>

#include "core/Types.h"

namespace tovra::test {

inline Bytes b(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace tovra::test
