#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ClipDraft.h"

namespace tovra {

// Reads another clipboard manager's history as drafts.
//
// Thread: any one thread at a time (the controller runs imports in the background); the
// importers keep no state between calls.
// Errors: a store that cannot be read throws (DatabaseError from the database layer,
// std::filesystem::filesystem_error for file failures); importers never change the store.
class ClipImporter {
public:
    virtual ~ClipImporter() = default;

    virtual std::string displayName() const = 0;
    // Where the other manager's store is, if it exists.
    virtual std::optional<std::filesystem::path> detectStore() const = 0;
    // Every stored item that has data, oldest first.
    virtual std::vector<ClipDraft> importDrafts(const std::filesystem::path& from) const = 0;

    // The detected store's drafts; no store gives an empty list without opening anything.
    std::vector<ClipDraft> importDrafts() const;
};

}  // namespace tovra
