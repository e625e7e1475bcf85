#pragma once
// An importer over a scripted history, for the import and quit tests.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "import/ClipImporter.h"

namespace tovra::test {

class ScriptedImporter final : public ClipImporter {
public:
    std::string displayName() const override { return "Maccy"; }
    std::optional<std::filesystem::path> detectStore() const override {
        if (!std::filesystem::exists(store)) return std::nullopt;
        return store;
    }
    std::vector<ClipDraft> importDrafts(const std::filesystem::path&) const override {
        if (failure) {
            throw std::filesystem::filesystem_error(*failure, store, std::make_error_code(std::errc::io_error));
        }
        return drafts;
    }
    std::filesystem::path store;
    std::vector<ClipDraft> drafts;
    std::optional<std::string> failure;
};

}  // namespace tovra::test
