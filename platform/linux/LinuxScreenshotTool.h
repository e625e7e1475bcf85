#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ScreenshotTool.h"

namespace tovra {

// The first interactive screenshot tool found on PATH, run as a child process with an
// argument vector (never through a shell, so no path can be read as a command):
//   gnome-screenshot -a -f <path>, spectacle -b -n -r -o <path>, maim -s <path>, scrot -s <path>.
// Available exactly when one of them is installed; request and settings do nothing.
class LinuxScreenshotTool final : public ScreenshotTool {
public:
    LinuxScreenshotTool() = default;

    bool isAvailable() override { return findTool().has_value(); }
    void requestAccess() override {}
    void openAccessSettings() override {}
    bool capture(const std::filesystem::path& output) override;

    // The full argument vector (argv[0] is the tool's full path) for `output`, or absent when
    // no tool is installed. PATH is read at every call.
    static std::optional<std::vector<std::string>> commandFor(const std::filesystem::path& output);

    // Runs argv[0] with the arguments and waits for it; true when it exited with status 0.
    static bool runAndWait(const std::vector<std::string>& argv);

private:
    static std::optional<std::filesystem::path> findTool();
    static std::optional<std::filesystem::path> findExecutable(const std::string& name);
};

}  // namespace tovra
