#pragma once
#include <chrono>
#include <filesystem>

namespace tovra {

// The desktop's interactive screenshot tool: the user picks a region and the tool saves it
// as a PNG file. Also answers whether screenshots can be taken at all (the Screen Recording
// permission).
//
// Thread: isAvailable, requestAccess, openAccessSettings and endCaptures on the main thread;
// capture blocks until the tool exits and is meant for a background thread, and may run on
// any thread at the same time as the others.
// Ownership: owned by the composition root.
// Errors: nothing throws; a tool that cannot be started makes capture return false.
class ScreenshotTool {
public:
    virtual ~ScreenshotTool() = default;

    // Whether a screenshot tool is there to run.
    virtual bool isAvailable() = 0;

    // Asks the system for the permission, where it has such a thing.
    virtual void requestAccess() = 0;

    // Opens the system's settings page for the permission, where it has one.
    virtual void openAccessSettings() = 0;

    // Runs the tool interactively with `output` as the file to write and waits for it to
    // exit. True exactly when the tool was started and exited with status 0; the file may
    // still be missing or empty (the user cancelled), which the caller checks.
    virtual bool capture(const std::filesystem::path& output) = 0;

    // Ends every capture still running, as if the user had cancelled: the tool is asked to
    // stop and is killed if it has not stopped after `grace`; those capture calls then return
    // false. Main thread. Returns at once: the grace is timed on the event loop, never slept
    // (zero kills at once, for when no event loop will run any more).
    virtual void endCaptures(std::chrono::milliseconds grace) = 0;
};

}  // namespace tovra
