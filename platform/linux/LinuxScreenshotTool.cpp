#include "platform/linux/LinuxScreenshotTool.h"

#include <QTimer>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace tovra {
namespace {

struct Tool {
    std::string_view name;
    std::vector<std::string_view> argsBeforePath;
};

const std::array<Tool, 4>& tools() {
    static const std::array<Tool, 4> list{{
        {"gnome-screenshot", {"-a", "-f"}},
        {"spectacle", {"-b", "-n", "-r", "-o"}},
        {"maim", {"-s"}},
        {"scrot", {"-s"}},
    }};
    return list;
}

}  // namespace

std::optional<std::filesystem::path> LinuxScreenshotTool::findExecutable(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string list = path ? path : "";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        // An empty PATH entry would mean the working directory; never run a tool from there.
        if (end > start) {
            const std::filesystem::path dir(list.substr(start, end - start));
            if (dir.is_absolute()) {
                const std::filesystem::path candidate = dir / name;
                std::error_code ec;
                if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
                    return candidate;
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> LinuxScreenshotTool::findTool() {
    for (const Tool& tool : tools())
        if (auto found = findExecutable(std::string(tool.name))) return found;
    return std::nullopt;
}

std::optional<std::vector<std::string>> LinuxScreenshotTool::commandFor(const std::filesystem::path& output) {
    for (const Tool& tool : tools()) {
        const auto found = findExecutable(std::string(tool.name));
        if (!found) continue;
        std::vector<std::string> argv{found->string()};
        for (std::string_view arg : tool.argsBeforePath) argv.emplace_back(arg);
        // An absolute path can never be taken for one of the tool's options.
        std::error_code ec;
        const std::filesystem::path absolute = output.is_absolute() ? output : std::filesystem::absolute(output, ec);
        if (ec) return std::nullopt;
        argv.push_back(absolute.string());
        return argv;
    }
    return std::nullopt;
}

bool LinuxScreenshotTool::runAndWait(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);  // a group of its own, led by the tool
    pid_t pid = 0;
    int spawned = 0;
    {
        std::lock_guard lock(mutex_);
        spawned = posix_spawn(&pid, args[0], nullptr, &attributes, args.data(), environ);
        if (spawned == 0) running_.insert(pid);
    }
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return false;

    // Wait for the exit without reaping, so the pid stays this tool's until it has left the set.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(mutex_);
        running_.erase(pid);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void LinuxScreenshotTool::signalRunning(const std::set<pid_t>& among, int signal) {
    std::lock_guard lock(mutex_);
    for (pid_t pid : among)
        if (running_.contains(pid)) ::kill(-pid, signal);
}

void LinuxScreenshotTool::endCaptures(std::chrono::milliseconds grace) {
    std::set<pid_t> running;
    {
        std::lock_guard lock(mutex_);
        running = running_;
    }
    if (running.empty()) return;
    if (grace <= std::chrono::milliseconds::zero()) {
        signalRunning(running, SIGKILL);
        return;
    }
    signalRunning(running, SIGTERM);
    QTimer::singleShot(grace, this, [this, running] { signalRunning(running, SIGKILL); });
}

bool LinuxScreenshotTool::capture(const std::filesystem::path& output) {
    const auto argv = commandFor(output);
    return argv && runAndWait(*argv);
}

}  // namespace tovra
