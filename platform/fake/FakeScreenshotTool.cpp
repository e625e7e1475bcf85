/*
 * Plays one scripted capture per call and, if the script says so, blocks until another thread
 * advances a round counter or the selection limit passes. The mutex is released during the wait
 * and before the picture is written, so the controlling calls can get in. Because rounds are
 * counted, one call wakes all captures waiting at that moment and leaves later ones alone.
 */
#include "platform/fake/FakeScreenshotTool.h"

#include <fstream>

namespace tovra {

void FakeScreenshotTool::setScript(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

void FakeScreenshotTool::endCaptures(std::chrono::milliseconds grace) {
    {
        std::lock_guard lock(mutex_);
        endRequests_.push_back(grace);
        // Advanced under the mutex, so a capture about to sleep cannot miss the change.
        ++endRound_;
    }
    wake_.notify_all();
}

void FakeScreenshotTool::finishSelection() {
    {
        std::lock_guard lock(mutex_);
        ++finishRound_;
    }
    wake_.notify_all();
}

int FakeScreenshotTool::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

std::vector<std::chrono::milliseconds> FakeScreenshotTool::endRequests() const {
    std::lock_guard lock(mutex_);
    return endRequests_;
}

int FakeScreenshotTool::endedByRequest() const {
    std::lock_guard lock(mutex_);
    return endedByRequest_;
}

std::vector<std::filesystem::path> FakeScreenshotTool::captures() const {
    std::lock_guard lock(mutex_);
    return captures_;
}

ScreenshotToolRun FakeScreenshotTool::capture(const std::filesystem::path& output) {
    const ScreenshotToolRun cancelled{ScreenshotToolRun::Outcome::cancelled, {}};
    Script script;
    {
        std::unique_lock lock(mutex_);
        captures_.push_back(output);
        // A copy, so setScript() during the wait does not alter this capture.
        script = script_;
        if (script.waitsForUser && !script.launchFails) {
            // Only a change from these values ends the wait: if endRound_ is 2 here, earlier calls
            // do not count and the next one, making it 3, does.
            const std::uint64_t endRound = endRound_;
            const std::uint64_t finishRound = finishRound_;
            ++waiting_;
            const bool woken = wake_.wait_for(lock, selectionLimit, [&] {
                return endRound_ != endRound || finishRound_ != finishRound;
            });
            --waiting_;
            if (!woken) return cancelled;
            // Tested first, so a capture that was both finished and ended before it woke counts as
            // ended.
            if (endRound_ != endRound) {
                ++endedByRequest_;
                return cancelled;
            }
        }
    }
    if (script.launchFails) return {ScreenshotToolRun::Outcome::failed, "cannot start the screenshot tool"};
    if (script.picture) {
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(script.picture->data()),
                  static_cast<std::streamsize>(script.picture->size()));
        if (!out) return {ScreenshotToolRun::Outcome::failed, "cannot write " + output.string()};
    }
    if (script.exitStatus == 0) return {ScreenshotToolRun::Outcome::finished, {}};
    if (script.problem.empty()) return cancelled;
    return {ScreenshotToolRun::Outcome::failed, script.problem};
}

}  // namespace tovra
