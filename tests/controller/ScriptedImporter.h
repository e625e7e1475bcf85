#pragma once
// An importer over a scripted history, for the import and quit tests.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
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
    std::vector<ClipDraft> importDrafts(const std::filesystem::path&, const Stopped& stopped = {}) const override {
        if (readsUntilStopped) {
            // A store that takes as long as it likes to read: only a stop ends it (or the test's
            // release, so a test whose stop never comes fails instead of hanging).
            reading = true;
            while (!(stopped && stopped()) && !released) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            throw std::runtime_error("interrupted");
        }
        if (failure) {
            throw std::filesystem::filesystem_error(*failure, store, std::make_error_code(std::errc::io_error));
        }
        return drafts;
    }
    std::filesystem::path store;
    std::vector<ClipDraft> drafts;
    std::optional<std::string> failure;
    bool readsUntilStopped = false;
    mutable std::atomic<bool> reading{false};
    std::atomic<bool> released{false};
};

}  // namespace tovra::test
