/*
 * Classifies a buffer by its byte count: 65,536 bytes stay inline, 65,537 make a blob.
 */
#include "core/Payload.h"

namespace tovra {

Payload Payload::classify(Bytes bytes) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    return size > inlinePayloadThreshold ? makeBlob(std::move(bytes)) : makeInline(std::move(bytes));
}

}  // namespace tovra
