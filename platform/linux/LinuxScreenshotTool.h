#pragma once
#include <QObject>

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ScreenshotTool.h"

namespace tovra {

// The first interactive screenshot tool found on PATH, run as a child process with an
// argument vector (never through a shell, so no path can be read as a command):
//   gnome-screenshot -a -f <path>, spectacle -b -n -r -o <path>, maim -s <path>, scrot -s <path>.
// Available exactly when one of them is installed; request and settings do nothing.
// Each tool runs in a process group of its own, so ending a capture also ends whatever the
// tool started. What a tool writes to its error output is read: a tool that exits with an
// error is a failure told in its own last line ("scrot: failed to grab keyboard"), unless
// that line is the tool's own word for a cancelled selection.
class LinuxScreenshotTool final : public QObject, public ScreenshotTool {
public:
    explicit LinuxScreenshotTool(QObject* parent = nullptr) : QObject(parent) {}

    bool isAvailable() override { return findTool().has_value(); }
    void requestAccess() override {}
    void openAccessSettings() override {}
    ScreenshotToolRun capture(const std::filesystem::path& output) override;
    // SIGTERM to every running tool's group now, SIGKILL to those still running after `grace`.
    void endCaptures(std::chrono::milliseconds grace) override;

    // The full argument vector (argv[0] is the tool's full path) for `output`, or absent when
    // no tool is installed. PATH is read at every call.
    static std::optional<std::vector<std::string>> commandFor(const std::filesystem::path& output);

    // Runs argv[0] with the arguments and waits for it. A non-zero exit whose last error line
    // contains `cancelNotice` (when not empty) counts as cancelled. Any thread; endCaptures
    // ends it like a capture.
    ScreenshotToolRun runAndWait(const std::vector<std::string>& argv, std::string_view cancelNotice = {});

private:
    struct Found {
        std::filesystem::path path;
        std::string_view cancelNotice;
    };
    static std::optional<Found> findTool();
    static std::optional<std::filesystem::path> findExecutable(const std::string& name);
    void signalRunning(const std::set<pid_t>& among, int signal);

    // Tools started and not yet reaped. A pid leaves the set before it is reaped, under the
    // lock, so a signal sent under the lock never reaches a process that got the pid again.
    std::mutex mutex_;
    std::set<pid_t> running_;
    // Tools endCaptures asked to stop: their end is a cancel, not a failure.
    std::set<pid_t> ended_;
};

}  // namespace tovra
