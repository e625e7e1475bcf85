/*
 * Finds a screenshot program on PATH, runs it as a child process and turns its exit status and
 * error output into finished, cancelled or failed. capture picks the tool and its arguments, and
 * runAndWait blocks the calling thread until the child exits. endCaptures may run meanwhile on
 * another thread: it marks the running pids and signals their process groups, and runAndWait finds
 * the mark afterwards. The two share running_ and ended_, which are touched only under mutex_.
 */
#include "platform/linux/LinuxScreenshotTool.h"

#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern char** environ;

namespace tovra {
namespace {

struct Tool {
    std::string_view name;
    std::vector<std::string_view> argsBeforePath;
    // What the tool says when the user cancels its selection (it exits with an error then).
    std::string_view cancelNotice;
};

// The order is the preference, as findTool and commandFor both stop at the first entry found on
// PATH. The output path is appended after these arguments, so an option that takes the file name,
// such as -f, has to come last.
const std::array<Tool, 4>& tools() {
    static const std::array<Tool, 4> list{{
        {"gnome-screenshot", {"-a", "-f"}, {}},
        {"spectacle", {"-b", "-n", "-r", "-o"}, {}},
        {"maim", {"-s"}, "cancelled"},
        {"scrot", {"-s"}, "aborting"},
    }};
    return list;
}

// The end of what a tool wrote to its error output is kept; its last line says why it stopped.
constexpr std::size_t kKeptErrorOutput = 4096;
constexpr std::size_t kLongestProblem = 120;

std::string lastLine(const std::string& output) {
    const std::size_t end = output.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return {};
    const std::size_t newline = output.find_last_of('\n', end);
    const std::size_t begin = output.find_first_not_of(" \t", newline == std::string::npos ? 0 : newline + 1);
    std::string line = output.substr(begin, end - begin + 1);
    if (line.size() > kLongestProblem) {
        // line[cut] is the first byte dropped. If a two-byte character takes bytes 119 and 120,
        // cut moves from 120 back to 119 and the whole character is left out.
        std::size_t cut = kLongestProblem;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        line = line.substr(0, cut) + "\u2026";
    }
    return line;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    // std::search finds an empty part at the start of a text, so without this line a tool that has
    // no notice would seem to be cancelled whenever it failed with a message.
    if (part.empty()) return false;
    const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(static_cast<unsigned char>(a)) == lower(static_cast<unsigned char>(b)); }) !=
           text.end();
}

ScreenshotToolRun failed(std::string problem) { return {ScreenshotToolRun::Outcome::failed, std::move(problem)}; }

}  // namespace

std::optional<std::filesystem::path> LinuxScreenshotTool::findExecutable(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string list = path ? path : "";
    size_t start = 0;
    while (start <= list.size()) {
        // After the last colon find gives npos, and min turns it into the end of the list. For
        // "/usr/bin::/bin" the entries are 0 to 8, 9 to 9 (skipped) and 10 to 14; start then
        // becomes 15 and the loop ends.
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

std::optional<LinuxScreenshotTool::Found> LinuxScreenshotTool::findTool() {
    for (const Tool& tool : tools())
        if (auto found = findExecutable(std::string(tool.name))) return Found{*found, tool.cancelNotice};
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

ScreenshotToolRun LinuxScreenshotTool::runAndWait(const std::vector<std::string>& argv, std::string_view cancelNotice) {
    if (argv.empty()) return failed("no screenshot tool is installed");
    const std::string name = std::filesystem::path(argv[0]).filename().string();
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The tool's error output comes here; its standard output and input stay as they are.
    int errors[2] = {-1, -1};
    if (::pipe2(errors, O_CLOEXEC) != 0) return failed("cannot start " + name + ": " + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);  // a group of its own, led by the tool
    pid_t pid = 0;
    int spawned = 0;
    {
        // Held over the spawn and the insert together, so endCaptures cannot come between them and
        // miss a tool that has just started.
        std::lock_guard lock(mutex_);
        spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
        if (spawned == 0) running_.insert(pid);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errors[1]);
    if (spawned != 0) {
        ::close(errors[0]);
        return failed("cannot start " + name + ": " + std::strerror(spawned));
    }

    // Read until the tool exits (something it started may keep the pipe open longer), without
    // reaping it, so the pid stays this tool's until it has left the set.
    std::string said;
    // Needs the pipe to be non-blocking, which is set before the first call: with nothing waiting,
    // read gives -1 and the result is false. Older output is dropped but the pipe is still
    // drained, so a talkative tool does not block on a full one.
    auto readAvailable = [&] {
        char buffer[512];
        while (true) {
            const ssize_t count = ::read(errors[0], buffer, sizeof buffer);
            if (count <= 0) return count == 0;  // true at the end of the output
            said.append(buffer, static_cast<std::size_t>(count));
            if (said.size() > kKeptErrorOutput) said.erase(0, said.size() - kKeptErrorOutput);
        }
    };
    ::fcntl(errors[0], F_SETFL, O_NONBLOCK);
    // False once every writer has closed the pipe. From then on poll would return at once each
    // time, so the loop sleeps 50 ms instead.
    bool open = true;
    while (true) {
        siginfo_t info{};
        // WNOHANG lets waitid succeed with si_pid still 0 while the tool runs, so the pid is
        // compared too. The exit of a silent tool is noticed after about 100 ms at most, the
        // timeout of the poll below.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == pid) break;
        if (open) {
            pollfd readable{errors[0], POLLIN, 0};
            if (::poll(&readable, 1, 100) > 0 && readAvailable()) open = false;
        } else {
            ::poll(nullptr, 0, 50);
        }
    }
    if (open) readAvailable();
    ::close(errors[0]);
    bool endedByRequest = false;
    {
        std::lock_guard lock(mutex_);
        running_.erase(pid);
        // The mark goes together with the pid; left behind, it would turn the result of a later
        // tool with the same pid into a cancel.
        endedByRequest = ended_.erase(pid) > 0;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return failed(name + " could not be waited for");
    }
    // Comes before the status is looked at: a tool asked to stop may exit with 0, with an error or
    // by the signal, and each counts as cancelled.
    if (endedByRequest) return {ScreenshotToolRun::Outcome::cancelled, {}};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {ScreenshotToolRun::Outcome::finished, {}};
    // The notice need not be the last line: scrot says why it aborted, then that it got no image.
    if (containsIgnoringCase(said, cancelNotice)) return {ScreenshotToolRun::Outcome::cancelled, {}};
    const std::string line = lastLine(said);
    if (!line.empty()) return failed(line);
    if (WIFSIGNALED(status)) return failed(name + " was stopped by signal " + std::to_string(WTERMSIG(status)));
    return failed(name + " exited with status " + std::to_string(WEXITSTATUS(status)));
}

// Tools that have left running_ since among was copied are skipped, and a tool started since under
// another pid is not in among, so a delayed SIGKILL passes a newer capture by.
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
    {
        std::lock_guard lock(mutex_);
        // A pid that has left running_ since the copy gets no mark, as its runAndWait would no
        // longer clear it.
        for (pid_t pid : running)
            if (running_.contains(pid)) ended_.insert(pid);
    }
    if (grace <= std::chrono::milliseconds::zero()) {
        signalRunning(running, SIGKILL);
        return;
    }
    signalRunning(running, SIGTERM);
    // Passing this as the context drops the pending kill if the object is destroyed first.
    QTimer::singleShot(grace, this, [this, running] { signalRunning(running, SIGKILL); });
}

ScreenshotToolRun LinuxScreenshotTool::capture(const std::filesystem::path& output) {
    const auto tool = findTool();
    const auto argv = commandFor(output);
    if (!tool || !argv) return failed("no screenshot tool is installed");
    return runAndWait(*argv, tool->cancelNotice);
}

}  // namespace tovra
