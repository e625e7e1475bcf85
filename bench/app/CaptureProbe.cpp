// Usage: tovra_capture_probe handoff <copies>
//        tovra_capture_probe latency <vault folder> <copies>
//        tovra_capture_probe large <vault folder> <megabytes> <copies after>
//
// Copies texts with xclip (its default mode: it returns as soon as it has forked the process
// that serves the copy) and times what follows each return:
//  - handoff: until a second X client (`xclip -o`) reads the copied text back: the cost of the
//    clipboard hand-off itself, the reference for capture latency;
//  - latency: until the running tovra has committed the copy's clip row in the vault at
//    <vault folder>. The commit is observed through a read-only connection keyed like
//    tovra's (the key unwrapped from the key files there), asking for the newest clip id;
//    the probe wakes on every file change in the folder (inotify: the commit writes the
//    write-ahead log) and at least once a millisecond, since the log index that makes a
//    commit visible is shared memory and raises no file event. An unchanged database costs
//    such a read no page decryption, so the probe does not slow the program. Each new row's
//    plain text is checked against the copied text.
//  - large: one copy of <megabytes> MiB of text (Base64 of random bytes in 76-character lines,
//    as `base64` writes it, so the clip is flagged for its high-entropy lines) until its row
//    is committed ("large_ms"), then <copies after> small copies as in latency, whose lists
//    now hold the large clip ("after_p50_ms", "after_max_ms").
// Copies are spaced by a random 100-300 ms: one whole period of the program's 200 ms
// clipboard poll, so every phase of the poll is equally likely (a wider range would favour
// some phases and bias the percentiles). Prints one "sample_ms <ms>" line per copy and then "p50_ms", "p95_ms",
// "failures" and "copies" lines; exits 1 when any copy was not seen.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/VaultKeying.h"
#include "database/Connection.h"
#include "database/DatabaseError.h"

extern char** environ;

namespace tovra::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kCopyDeadline = std::chrono::seconds(5);

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Nearest rank, as the vault benchmark reports its percentiles.
double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    std::size_t rank = static_cast<std::size_t>(p * static_cast<double>(samples.size()) + 0.999999);
    rank = std::clamp<std::size_t>(rank, 1, samples.size());
    return samples[rank - 1];
}

// A child started with argv (no shell) in a process group of its own, so whatever it forks
// can be ended through the group it started.
struct Spawned {
    pid_t pid = -1;
    int input = -1;   // write end of its stdin, or -1
    int output = -1;  // read end of its stdout, or -1
};

Spawned spawn(const std::vector<std::string>& arguments, bool withInput, bool withOutput) {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (withInput && ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (withOutput && ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withInput) posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // A forked copy server keeps its stdout; it must not hold our caller's pipe open.
    if (withOutput) posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    Spawned child;
    const int rc = ::posix_spawnp(&child.pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (withInput) ::close(in[0]);
    if (withOutput) ::close(out[1]);
    if (rc != 0) {
        if (withInput) ::close(in[1]);
        if (withOutput) ::close(out[0]);
        throw std::runtime_error(std::string("cannot start ") + arguments[0] + ": " + std::strerror(rc));
    }
    child.input = withInput ? in[1] : -1;
    child.output = withOutput ? out[0] : -1;
    return child;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("cannot write to xclip");
        done += static_cast<std::size_t>(n);
    }
}

// One copy; returns when xclip has returned. The copy's server stays in the returned group
// until another copy takes the clipboard from it.
pid_t copy(const std::string& text) {
    Spawned xclip = spawn({"xclip", "-selection", "clipboard"}, true, false);
    writeAll(xclip.input, text);
    ::close(xclip.input);
    if (waitFor(xclip.pid) != 0) throw std::runtime_error("xclip could not copy");
    return xclip.pid;
}

std::optional<std::string> pasteText() {
    Spawned xclip = spawn({"xclip", "-selection", "clipboard", "-o"}, false, true);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(xclip.output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(xclip.output);
    if (waitFor(xclip.pid) != 0) return std::nullopt;
    return text;
}

// Ends the process group of the last copy's server (the earlier ones ended when they lost
// the clipboard).
void endCopyServer(pid_t group) {
    if (group > 0) ::kill(-group, SIGTERM);
}

std::string copyText(int index, std::mt19937& rng) {
    return "tovra capture probe copy " + std::to_string(index) + " " + std::to_string(rng());
}

void pace(std::mt19937& rng) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 299)(rng)));
}

int report(const std::vector<double>& samples, int failures, int copies) {
    for (double sample : samples) std::printf("sample_ms %.3f\n", sample);
    std::printf("p50_ms %.3f\np95_ms %.3f\nfailures %d\ncopies %d\n", percentile(samples, 0.5),
                percentile(samples, 0.95), failures, copies);
    return failures == 0 ? 0 : 1;
}

int handoff(int copies) {
    std::mt19937 rng(std::random_device{}());
    std::vector<double> samples;
    int failures = 0;
    pid_t server = -1;
    for (int i = 0; i < copies; ++i) {
        const std::string text = copyText(i, rng);
        server = copy(text);
        const auto returned = Clock::now();
        bool seen = false;
        while (Clock::now() - returned < kCopyDeadline) {
            if (pasteText() == text) {
                seen = true;
                break;
            }
        }
        if (seen) samples.push_back(millisecondsBetween(returned, Clock::now()));
        else ++failures;
        pace(rng);
    }
    endCopyServer(server);
    return report(samples, failures, copies);
}

// The vault as another reader sees it while tovra runs.
class VaultObserver {
public:
    explicit VaultObserver(const fs::path& folder) : database_(folder / "vault.sqlite", Connection::Mode::readOnly) {
        keyVaultConnection(database_, folder, "capture latency probe");

        changes_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (changes_ < 0 ||
            ::inotify_add_watch(changes_, folder.c_str(), IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
            throw std::runtime_error("cannot watch " + folder.string());
        }
    }
    ~VaultObserver() {
        if (changes_ >= 0) ::close(changes_);
    }
    VaultObserver(const VaultObserver&) = delete;
    VaultObserver& operator=(const VaultObserver&) = delete;

    std::int64_t newestClipID() {
        auto statement = database_.prepare("SELECT coalesce(max(id), 0) FROM clip");
        return statement.step() ? statement.int64(0) : 0;
    }

    std::optional<std::string> plainText(std::int64_t clipID) {
        auto statement = database_.prepare(
            "SELECT inlineData FROM representation WHERE clipID = ? AND uti = 'public.utf8-plain-text'");
        statement.bind(1, clipID);
        if (!statement.step()) return std::nullopt;
        return std::string(statement.blobView(0));
    }

    // The first clip id above `newest` and when it became visible, or nothing by the deadline.
    std::optional<std::pair<std::int64_t, Clock::time_point>> waitForClipAfter(std::int64_t newest,
                                                                               Clock::time_point deadline) {
        for (;;) {
            try {
                const std::int64_t id = newestClipID();
                if (id > newest) return std::make_pair(id, Clock::now());
            } catch (const DatabaseError&) {
                // Busy for a moment (the writer restarting the log): ask again.
            }
            if (Clock::now() >= deadline) return std::nullopt;
            pollfd wake{changes_, POLLIN, 0};
            if (::poll(&wake, 1, 1) > 0) {
                char events[4096];
                while (::read(changes_, events, sizeof events) > 0) {
                }
            }
        }
    }

private:
    Connection database_;
    int changes_ = -1;
};

int latency(const fs::path& folder, int copies) {
    std::mt19937 rng(std::random_device{}());
    VaultObserver vault(folder);
    std::int64_t newest = vault.newestClipID();
    std::vector<double> samples;
    int failures = 0;
    pid_t server = -1;
    for (int i = 0; i < copies; ++i) {
        const std::string text = copyText(i, rng);
        server = copy(text);
        const auto returned = Clock::now();
        const auto seen = vault.waitForClipAfter(newest, returned + kCopyDeadline);
        if (!seen) {
            std::fprintf(stderr, "copy %d: no clip committed within %lld s\n", i,
                         static_cast<long long>(kCopyDeadline.count()));
            ++failures;
        } else {
            newest = seen->first;
            const std::optional<std::string> stored = vault.plainText(seen->first);
            if (stored != text) {
                std::fprintf(stderr, "copy %d: clip %lld holds other text\n", i, static_cast<long long>(seen->first));
                ++failures;
            } else {
                samples.push_back(millisecondsBetween(returned, seen->second));
            }
        }
        pace(rng);
    }
    endCopyServer(server);
    return report(samples, failures, copies);
}

std::string largeText(std::size_t bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::mt19937_64 rng(std::random_device{}());
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes) {
        for (int i = 0; i < 76; ++i) text.push_back(alphabet[rng() % 64]);
        text.push_back('\n');
    }
    text.resize(bytes);
    return text;
}

int large(const fs::path& folder, int megabytes, int copiesAfter) {
    constexpr auto largeDeadline = std::chrono::seconds(120);
    std::mt19937 rng(std::random_device{}());
    VaultObserver vault(folder);
    std::int64_t newest = vault.newestClipID();
    const std::string text = largeText(static_cast<std::size_t>(megabytes) << 20);
    pid_t server = copy(text);
    const auto returned = Clock::now();
    const auto seen = vault.waitForClipAfter(newest, returned + largeDeadline);
    if (!seen) {
        std::fprintf(stderr, "large copy: no clip committed within %lld s\n", static_cast<long long>(largeDeadline.count()));
        endCopyServer(server);
        return 1;
    }
    std::printf("large_ms %.3f\n", millisecondsBetween(returned, seen->second));
    std::fflush(stdout);
    newest = seen->first;
    pace(rng);
    std::vector<double> samples;
    int failures = 0;
    for (int i = 0; i < copiesAfter; ++i) {
        const std::string small = copyText(i, rng);
        server = copy(small);
        const auto start = Clock::now();
        const auto after = vault.waitForClipAfter(newest, start + kCopyDeadline);
        if (!after) {
            ++failures;
        } else {
            newest = after->first;
            samples.push_back(millisecondsBetween(start, after->second));
        }
        pace(rng);
    }
    endCopyServer(server);
    std::printf("after_p50_ms %.3f\nafter_max_ms %.3f\nafter_failures %d\n", percentile(samples, 0.5),
                samples.empty() ? 0.0 : *std::max_element(samples.begin(), samples.end()), failures);
    return failures == 0 ? 0 : 1;
}

int positiveCount(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 10000) throw std::invalid_argument("bad copy count");
    return static_cast<int>(value);
}

}  // namespace
}  // namespace tovra::bench

int main(int argc, char** argv) {
    using namespace tovra::bench;
    try {
        if (argc == 3 && std::strcmp(argv[1], "handoff") == 0) return handoff(positiveCount(argv[2]));
        if (argc == 4 && std::strcmp(argv[1], "latency") == 0) return latency(argv[2], positiveCount(argv[3]));
        if (argc == 5 && std::strcmp(argv[1], "large") == 0) {
            return large(argv[2], positiveCount(argv[3]), positiveCount(argv[4]));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovra_capture_probe: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: %s handoff <copies>\n       %s latency <vault folder> <copies>\n"
                 "       %s large <vault folder> <megabytes> <copies after>\n",
                 argv[0], argv[0], argv[0]);
    return 2;
}
