#pragma once
#include <chrono>
#include <filesystem>
#include <string>

namespace tovra {

// How one run of the screenshot tool ended.
struct ScreenshotToolRun {
    enum class Outcome {
        finished,   // exited with status 0; the file may still be missing (the user cancelled)
        cancelled,  // the user cancelled and the tool said so, or endCaptures ended it
        failed,     // it could not be started, or it gave up with an error of its own
    };
    Outcome outcome = Outcome::failed;
    // Why it failed, in the tool's own words where it gave any; empty otherwise.
    std::string problem;
    bool operator==(const ScreenshotToolRun&) const = default;
};

// The desktop's interactive screenshot tool: the user picks a region and the tool saves it
// as a PNG file. Also answers whether screenshots can be taken at all (the Screen Recording
// permission).
//
// Thread: isAvailable, requestAccess, openAccessSettings and endCaptures on the main thread;
// capture blocks until the tool exits and is meant for a background thread, and may run on
// any thread at the same time as the others.
// Ownership: owned by the composition root.
// Errors: nothing throws; a tool that cannot be started makes capture report a failure.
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
    // exit. Finished exactly when the tool was started and exited with status 0; the file may
    // still be missing or empty (the user cancelled), which the caller checks.
    virtual ScreenshotToolRun capture(const std::filesystem::path& output) = 0;

    // Ends every capture still running, as if the user had cancelled: the tool is asked to
    // stop and is killed if it has not stopped after `grace`; those capture calls then report
    // a cancel. Main thread. Returns at once: the grace is timed on the event loop, never slept
    // (zero kills at once, for when no event loop will run any more).
    virtual void endCaptures(std::chrono::milliseconds grace) = 0;
};

}  // namespace tovra
