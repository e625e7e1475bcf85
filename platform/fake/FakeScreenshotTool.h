#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "core/Types.h"
#include "platform/ScreenshotTool.h"

namespace tovra {

// A scripted screenshot tool. capture() writes the scripted picture to the requested path
// and reports the scripted exit, like a user who selects a region (or cancels). capture may
// run on any thread; the rest on the main thread.
class FakeScreenshotTool final : public ScreenshotTool {
public:
    // What the next captures do.
    struct Script {
        bool launchFails = false;         // the tool cannot be started: nothing written, false
        int exitStatus = 0;               // non-zero: a cancelled or failed selection
        std::optional<Bytes> picture;     // written to the output path when present
    };

    FakeScreenshotTool() = default;

    // ScreenshotTool
    bool isAvailable() override { return available_; }
    void requestAccess() override { ++accessRequests_; }
    void openAccessSettings() override { ++settingsOpened_; }
    bool capture(const std::filesystem::path& output) override;

    void setAvailable(bool available) { available_ = available; }
    void setScript(Script script);

    std::vector<std::filesystem::path> captures() const;
    int accessRequests() const { return accessRequests_; }
    int settingsOpened() const { return settingsOpened_; }

private:
    mutable std::mutex mutex_;
    Script script_;
    std::vector<std::filesystem::path> captures_;
    bool available_ = true;
    int accessRequests_ = 0;
    int settingsOpened_ = 0;
};

}  // namespace tovra
