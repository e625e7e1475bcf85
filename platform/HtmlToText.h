#pragma once
#include <optional>
#include <string>

#include "core/Types.h"

namespace tovra {

// Renders HTML bytes to the plain text a reader would see (no tags, entities decoded).
//
// Thread: main thread only.
// Ownership: owned by the composition root; the paste action holds a reference.
// Errors: nothing throws. Input that cannot be read as HTML gives absent. Never opens a
// file, socket or other resource that the markup names.
class HtmlToText {
public:
    virtual ~HtmlToText() = default;
    virtual std::optional<std::string> plainText(const Bytes& html) = 0;
};

}  // namespace tovra
