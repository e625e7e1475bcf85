/*
 * Checks how an application's display name is found in desktop entry files, using temporary
 * folders that the XDG variables point to. A lookup tries the identifier as a file name and then
 * the window class. One test plants files that could block or never end, and runs the lookup in a
 * child process with a deadline, so that a fault there shows as a failed result.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/linux/DesktopEntryLookup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

// Creates the parent folders first, since an ofstream does not create them and would fail
// silently.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Builds a user folder and a system folder with sample entries before each test. Member order
// matters: the paths derive from dir, the variables from the paths, and lookup is constructed once
// the variables are set.
class DesktopEntryLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(home / "applications/org.example.Editor.desktop",
                  "[Desktop Entry]\nName[de]=Bearbeiter\nName=Example Editor\nExec=editor\n");
        writeFile(system / "applications/gimp.desktop", "[Desktop Entry]\nName=GNU Image Manipulation Program\n");
        writeFile(system / "applications/org.gnome.Terminal.desktop",
                  "# comment\n[Desktop Entry]\nName = Terminal\nStartupWMClass=Gnome-terminal\n"
                  "[Desktop Action new-window]\nName=New Window\n");
        // Another group comes first here, so a reader that takes the first Name in the file,
        // whatever its group, would answer "Wrong".
        writeFile(system / "applications/actions-only.desktop",
                  "[Desktop Action x]\nName=Wrong\nStartupWMClass=Other\n[Desktop Entry]\nName=Right\n");
        // Lies one level above applications, just where the identifier "../secret" would lead.
        writeFile(system / "secret.desktop", "[Desktop Entry]\nName=Outside\n");
    }

    test::TempDir dir;
    std::filesystem::path home = dir / "home";
    std::filesystem::path system = dir / "system";
    test::ScopedEnv dataHome{"XDG_DATA_HOME", home.string()};
    // The double colon leaves an empty element, which must yield no folder, while the folder that
    // does not exist still appears in the list of directories.
    test::ScopedEnv dataDirs{"XDG_DATA_DIRS", system.string() + "::" + (dir / "missing").string()};
    DesktopEntryLookup lookup;
};

TEST_F(DesktopEntryLookupTest, FindsTheEntryByIdentifierThenByWindowClass) {
    struct Case {
        std::string id;
        std::string wmClass;
        std::optional<std::string> expected;
    };
    // No file is called gnome-terminal.desktop, so the third row gets past the identifier and
    // matches StartupWMClass in org.gnome.Terminal.desktop.
    const std::vector<Case> cases{
        {"org.example.Editor", "Editor", "Example Editor"},  // unlocalised Name
        {"GIMP", "Gimp", "GNU Image Manipulation Program"},  // lower-cased file name
        {"Gnome-terminal", "Gnome-terminal", "Terminal"},    // StartupWMClass, any case, not the action's Name
        {"", "gnome-TERMINAL", "Terminal"},
        {"actions-only", "", "Right"},
        {"../secret", "", std::nullopt},  // never leaves the folder
        {"nothing", "Nothing", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(lookup.displayName(c.id, c.wmClass), c.expected) << c.id << "/" << c.wmClass;
}

TEST_F(DesktopEntryLookupTest, FoldersFollowTheEnvironment) {
    EXPECT_EQ(DesktopEntryLookup::applicationDirectories(),
              (std::vector<std::filesystem::path>{home / "applications", system / "applications",
                                                  dir / "missing/applications"}));
    // With both variables unset the defaults apply: the user's folder is built from HOME, followed
    // by the two system folders.
    test::ScopedEnv noHome("XDG_DATA_HOME", std::nullopt);
    test::ScopedEnv noDirs("XDG_DATA_DIRS", std::nullopt);
    test::ScopedEnv userHome("HOME", "/home/someone");
    EXPECT_EQ(DesktopEntryLookup::applicationDirectories(),
              (std::vector<std::filesystem::path>{"/home/someone/.local/share/applications",
                                                  "/usr/local/share/applications", "/usr/share/applications"}));
}

// Runs `work` in a child process and returns what it printed. A lookup that blocks or reads
// without end then fails the test (the child is killed at the deadline, and its memory is
// capped) instead of hanging the run or eating the machine's memory.
std::optional<std::string> inChildProcess(const std::function<std::string()>& work, std::chrono::milliseconds deadline) {
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
#if !defined(__SANITIZE_ADDRESS__)
        // Caps the address space at 512 MiB. AddressSanitizer reserves far more than that for its
        // shadow memory, so the cap is left out of such builds.
        const rlimit memory{512u << 20, 512u << 20};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        const std::string result = work();
        // A short write counts as failure. Leaving through _exit keeps the child from running exit
        // handlers and flushing buffers it inherited from the parent.
        const ssize_t written = ::write(out[1], result.data(), result.size());
        ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    ::close(out[1]);
    if (child < 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string result;
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool finished = false;
    // The parent has closed its own write end, so the read reports the end once the child exits.
    // The time left is worked out anew in each round, so an interrupted poll cannot stretch the
    // deadline.
    while (!finished) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0) finished = true;
        else result.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    // Must come before waitpid, which would otherwise wait for a stuck child without limit.
    if (!finished) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A missed deadline, death by a signal and a non-zero exit all give the same empty result.
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return result;
}

// Entries are read on the main thread: what is no small regular file must be passed over at
// once, never opened in a way that waits, never read without end.
TEST_F(DesktopEntryLookupTest, PassesOverFifosDevicesAndHugeFilesWithoutWaiting) {
    const auto apps = system / "applications";
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo((apps / "aaa-fifo.desktop").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", apps / "aab-zero.desktop");
    // The filler alone is maxEntryBytes long, so the file exceeds the limit although its entry at
    // the top is well formed.
    writeFile(apps / "aac-huge.desktop", "[Desktop Entry]\nName=Huge\nStartupWMClass=Huge\n# " +
                                             std::string(DesktopEntryLookup::maxEntryBytes, 'x') + "\n");
    std::filesystem::create_directories(apps / "aad-folder.desktop");
    writeFile(apps / "zzz-target.desktop", "[Desktop Entry]\nName=Target App\nStartupWMClass=Target\n");
    // A link to a small regular file still counts: "linked" must give the target's name.
    std::filesystem::create_symlink(apps / "zzz-target.desktop", apps / "linked.desktop");

    const std::optional<std::string> results = inChildProcess(
        [&] {
            // Created in the child, so that whatever it reads falls under the memory cap and the
            // deadline.
            DesktopEntryLookup fresh;
            std::string out;
            // Two rows search by window class, the other four name the planted file directly. An
            // entry that is not found adds "-" to the output.
            for (const auto& [id, wmClass] : std::vector<std::pair<std::string, std::string>>{
                     {"", "Target"}, {"aaa-fifo", ""}, {"aab-zero", ""}, {"", "Huge"}, {"aad-folder", ""}, {"linked", ""}}) {
                out += fresh.displayName(id, wmClass).value_or("-") + "|";
            }
            return out;
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(results) << "the lookup blocked, ran away or crashed";
    EXPECT_EQ(*results, "Target App|-|-|-|-|Target App|");
}

}  // namespace
}  // namespace tovra
