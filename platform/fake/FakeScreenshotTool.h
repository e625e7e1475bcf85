#pragma once
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Types.h"
#include "platform/ScreenshotTool.h"

namespace tovra {

// A scripted screenshot tool. capture() writes the scripted picture to the requested path
// and reports the scripted exit, like a user who selects a region (or cancels). capture may
// run on any thread; the rest on the main thread (endCaptures and finishSelection wake a
// capture blocked on another thread).
class FakeScreenshotTool final : public ScreenshotTool {
public:
    // What the next captures do.
    struct Script {
        bool launchFails = false;         // the tool cannot be started: nothing written, failed
        int exitStatus = 0;               // non-zero: a cancelled selection, or with `problem` a failure
        std::optional<Bytes> picture;     // written to the output path when present
        std::string problem{};            // what a failing tool says (with a non-zero exit)
        // The user takes their time: capture blocks until endCaptures() (then it reports a
        // cancel, writing nothing) or finishSelection() (then it goes on as scripted). After
        // selectionLimit it gives up by itself, as a cancelled selection, so a test whose
        // capture is never ended fails instead of hanging.
        bool waitsForUser = false;
    };
    static constexpr std::chrono::seconds selectionLimit{10};

    FakeScreenshotTool() = default;

    // ScreenshotTool
    bool isAvailable() override { return available_; }
    void requestAccess() override { ++accessRequests_; }
    void openAccessSettings() override { ++settingsOpened_; }
    ScreenshotToolRun capture(const std::filesystem::path& output) override;
    void endCaptures(std::chrono::milliseconds grace) override;

    // The user finishes the selections now waiting.
    void finishSelection();
    // Captures blocked in a selection right now.
    int waiting() const;
    // The grace of every endCaptures call, in order.
    std::vector<std::chrono::milliseconds> endRequests() const;
    // Captures that endCaptures ended (rather than the user or the selection limit).
    int endedByRequest() const;

    void setAvailable(bool available) { available_ = available; }
    void setScript(Script script);

    std::vector<std::filesystem::path> captures() const;
    int accessRequests() const { return accessRequests_; }
    int settingsOpened() const { return settingsOpened_; }

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Script script_;
    int waiting_ = 0;
    std::uint64_t endRound_ = 0;
    std::uint64_t finishRound_ = 0;
    std::vector<std::chrono::milliseconds> endRequests_;
    int endedByRequest_ = 0;
    std::vector<std::filesystem::path> captures_;
    bool available_ = true;
    int accessRequests_ = 0;
    int settingsOpened_ = 0;
};

}  // namespace tovra
