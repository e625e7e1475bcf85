#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ClipKind.h"
#include "core/Representation.h"
#include "core/Types.h"

namespace tovra {

// A captured clip before storage. The first representation is the primary one.
// Deliberately no equality: the controller compares drafts by its own digest.
struct ClipDraft {
    ClipKind kind = ClipKind::text;
    std::vector<Representation> representations;
    std::optional<std::string> sourceBundleID;
    std::optional<std::string> sourceAppName;
    Timestamp capturedAt{};
    bool isConcealedHint = false;

    ClipDraft(ClipKind kind, std::vector<Representation> representations,
              std::optional<std::string> sourceBundleID, std::optional<std::string> sourceAppName,
              Timestamp capturedAt, bool isConcealedHint);

    // Sum of all payload byte counts, whatever their case.
    std::int64_t byteSize() const;

    bool operator==(const ClipDraft&) const = delete;
};

}  // namespace tovra
