#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "capture/CapturedCopy.h"
#include "capture/PasteboardSnapshotParser.h"
#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"

namespace tovra {

// Polls one clipboard and turns every change into one captured copy or one skip reason. A
// tick looks at the types only; the payloads stay with the clipboard's content, which the
// copy shares, whatever their size.
//
// Thread: main thread only (the poll timer fires there, callbacks are called there, and the
// owner calls every member there). No locks.
// Ownership: holds references to the platform objects, which must outlive it; destroying
// the engine cancels its timer, so no tick ever reaches a destroyed engine. The callbacks
// must not destroy the engine.
// Errors: nothing throws; an unreadable clipboard or an item without data ends a tick quietly.
class CaptureEngine {
public:
    // `pollInterval` in seconds. Whatever is on the clipboard now counts as already seen.
    CaptureEngine(Pasteboard& pasteboard, FrontmostApplication& frontmost, Scheduler& scheduler,
                  const Clock& clock, double pollInterval);
    ~CaptureEngine();
    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    bool isRunning() const { return running_; }

    // Installs the poll timer unless running; a change made while stopped is never captured.
    void start();
    void stop();
    void pause() { stop(); }
    void resume() { start(); }

    // Treats the clipboard's current content as seen (after the program's own writes).
    void ignoreCurrentState();
    // Captures a change not yet seen by a tick, as the next tick would (while running): called
    // before the program's own write replaces it.
    void takeUnseenChange() {
        if (running_) poll();
    }
    // The same change handed back instead of to onCopy (a skip and a copy too large still go
    // to their callbacks): for a caller that stores it itself. Nothing while stopped.
    std::optional<CapturedCopy> takeUnseenCopy() { return running_ ? nextCopy() : std::nullopt; }

    // Applied when the timer is created, i.e. at the next start().
    double pollInterval;
    std::set<std::string> excludedBundleIDs;
    // This program's own identifier: a copy whose owner names no application (a command-line
    // tool) while one of our windows is in front has no known source, not this program.
    std::optional<std::string> ownBundleID;
    std::function<void(CapturedCopy)> onCopy;
    std::function<void(PasteboardSnapshotParser::SkipReason)> onSkip;
    // A change that leaves nothing to capture because the clipboard's reader left its data
    // out for its size: gets that size limit in bytes. Never called for a skipped change.
    std::function<void(std::size_t limitBytes)> onTooLarge;

private:
    void poll();
    // The copy of a change not yet seen, if it is one to capture; consumes the change.
    std::optional<CapturedCopy> nextCopy();
    // The program that copied: the one the clipboard's owner belongs to when that is a known
    // application, else the frontmost one.
    SourceApp currentSource();

    const PasteboardSnapshotParser parser_{};
    Pasteboard& pasteboard_;
    FrontmostApplication& frontmost_;
    Scheduler& scheduler_;
    const Clock& clock_;
    Scheduler::TimerID timer_ = 0;
    std::int64_t lastChangeCount_;
    bool running_ = false;
};

}  // namespace tovra
