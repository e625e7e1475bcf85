#pragma once
#include <filesystem>
#include <functional>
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
//
// Stopping: `stopped` is asked often while the store is read (a damaged or hostile store can
// take as long as it likes); once it answers true the import ends soon, with what it has read
// so far or by throwing, and the caller, who asked for the stop, takes neither as the history.
class ClipImporter {
public:
    using Stopped = std::function<bool()>;

    virtual ~ClipImporter() = default;

    virtual std::string displayName() const = 0;
    // Where the other manager's store is, if it exists.
    virtual std::optional<std::filesystem::path> detectStore() const = 0;
    // Every stored item that has data, oldest first.
    virtual std::vector<ClipDraft> importDrafts(const std::filesystem::path& from, const Stopped& stopped = {}) const = 0;

    // The detected store's drafts; no store gives an empty list without opening anything.
    std::vector<ClipDraft> importDrafts(const Stopped& stopped = {}) const;
};

}  // namespace tovra
