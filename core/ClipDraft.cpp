/*
 * Builds a draft, moving the passed list and strings into it instead of copying them again, and
 * adds up its payload sizes on request.
 */
#include "core/ClipDraft.h"

#include <utility>

namespace tovra {

ClipDraft::ClipDraft(ClipKind kind_, std::vector<Representation> representations_,
                     std::optional<std::string> sourceBundleID_,
                     std::optional<std::string> sourceAppName_, Timestamp capturedAt_,
                     bool isConcealedHint_)
    : kind(kind_),
      representations(std::move(representations_)),
      sourceBundleID(std::move(sourceBundleID_)),
      sourceAppName(std::move(sourceAppName_)),
      capturedAt(capturedAt_),
      isConcealedHint(isConcealedHint_) {}

// Counted afresh on each call: payloads of 10 and 32 bytes give 42, no representations give 0.
std::int64_t ClipDraft::byteSize() const {
    std::int64_t total = 0;
    for (const auto& rep : representations) total += static_cast<std::int64_t>(rep.payload().data().size());
    return total;
}

}  // namespace tovra
