#pragma once
#include <QObject>

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ScreenshotTool.h"

namespace tovra {

// The first interactive screenshot tool found on PATH, run as a child process with an
// argument vector (never through a shell, so no path can be read as a command):
//   gnome-screenshot -a -f <path>, spectacle -b -n -r -o <path>, maim -s <path>, scrot -s <path>.
// Available exactly when one of them is installed; request and settings do nothing.
// Each tool runs in a process group of its own, so ending a capture also ends whatever the
// tool started.
class LinuxScreenshotTool final : public QObject, public ScreenshotTool {
public:
    explicit LinuxScreenshotTool(QObject* parent = nullptr) : QObject(parent) {}

    bool isAvailable() override { return findTool().has_value(); }
    void requestAccess() override {}
    void openAccessSettings() override {}
    bool capture(const std::filesystem::path& output) override;
    // SIGTERM to every running tool's group now, SIGKILL to those still running after `grace`.
    void endCaptures(std::chrono::milliseconds grace) override;

    // The full argument vector (argv[0] is the tool's full path) for `output`, or absent when
    // no tool is installed. PATH is read at every call.
    static std::optional<std::vector<std::string>> commandFor(const std::filesystem::path& output);

    // Runs argv[0] with the arguments and waits for it; true when it exited with status 0.
    // Any thread; endCaptures ends it like a capture.
    bool runAndWait(const std::vector<std::string>& argv);

private:
    static std::optional<std::filesystem::path> findTool();
    static std::optional<std::filesystem::path> findExecutable(const std::string& name);
    void signalRunning(const std::set<pid_t>& among, int signal);

    // Tools started and not yet reaped. A pid leaves the set before it is reaped, under the
    // lock, so a signal sent under the lock never reaches a process that got the pid again.
    std::mutex mutex_;
    std::set<pid_t> running_;
};

}  // namespace tovra
