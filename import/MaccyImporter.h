#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "capture/PasteboardSnapshotParser.h"
#include "import/ClipImporter.h"

namespace tovra {

// Imports the history of the Maccy clipboard manager from its SQLite store (on Linux a file
// copied to "$XDG_DATA_HOME/Maccy/Storage.sqlite"). Drafts are built by the capture rules, so
// imported clips get the same kinds, order and inline/blob split as captured ones.
//
// The store is read through a private copy and never opened in place. A stored value of the
// wrong type counts as absent: a content row is skipped, a name is absent, a time is the
// moment of the import, an item whose key is not an integer is passed over.
class MaccyImporter final : public ClipImporter {
public:
    MaccyImporter() = default;

    std::string displayName() const override { return "Maccy"; }
    std::optional<std::filesystem::path> detectStore() const override;
    std::vector<ClipDraft> importDrafts(const std::filesystem::path& from, const Stopped& stopped = {}) const override;
    using ClipImporter::importDrafts;

private:
    const PasteboardSnapshotParser parser{};
};

}  // namespace tovra
