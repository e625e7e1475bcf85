#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/Clip.h"
#include "core/ClipKind.h"

namespace tovra {

// The filter of a list or search query; every set field narrows the result (AND).
struct ClipFilters {
    std::optional<ClipKind> kind;
    std::optional<std::string> sourceBundleID;
    bool pinnedOnly = false;
    std::optional<std::int64_t> collectionID;

    static const ClipFilters none;

    // An empty sourceBundleID still counts as set.
    bool isActive() const {
        return kind.has_value() || sourceBundleID.has_value() || pinnedOnly || collectionID.has_value();
    }

    // Whether a list read with these filters holds `clip` (as the vault compares: a clip with
    // no source is in no app's list, not even the empty name's).
    bool matches(const Clip& clip) const {
        return (!kind || clip.kind == *kind) && (!sourceBundleID || clip.sourceBundleID == *sourceBundleID) &&
               (!pinnedOnly || clip.pinned) && (!collectionID || clip.collectionID == *collectionID);
    }

    friend bool operator==(const ClipFilters&, const ClipFilters&) = default;
};

inline const ClipFilters ClipFilters::none{};

}  // namespace tovra
