/*
 * Checks how a screenshot tool is chosen from PATH, run, and judged by its exit status and error
 * output. Shell scripts stand in for the real tools and log what they were given, so the tests can
 * compare exact arguments. The second fixture runs a capture on a worker thread, because capture
 * blocks until the tool ends, while the main thread calls endCaptures and keeps the event loop
 * going for the delayed kill.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "platform/linux/LinuxScreenshotTool.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LinuxScreenshotToolTest : public ::testing::Test {
protected:
    // A stand-in tool that logs its arguments one per line, writes `says` to its error output
    // and exits with `status`, writing a picture to its last argument when it succeeds.
    void installTool(const std::string& name, int status, const std::string& says = {}) {
        // The loop in the script leaves the last argument in $last. The text in says is placed
        // between single quotes, so it must not contain one itself.
        const auto path = bin / name;
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$TOVRA_TOOL_LOG\"\n"
                            << "for last; do :; done\n"
                            << (status == 0 ? "printf PNG > \"$last\"\n" : "")
                            << "printf '%s' '" << says << "' >&2\n"
                            << "exit " << status << "\n";
        ::chmod(path.c_str(), 0755);
    }

    // Declared first because the members below are built from it, and destroyed last, after
    // everything that uses the folder.
    test::TempDir dir;
    std::filesystem::path bin = dir / "bin";
    std::filesystem::path log = dir / "log";
    test::ScopedEnv path{"PATH", (dir / "bin").string() + ":relative/bin"};
    test::ScopedEnv toolLog{"TOVRA_TOOL_LOG", (dir / "log").string()};
    LinuxScreenshotTool tool;

    void SetUp() override { std::filesystem::create_directories(bin); }
};

using Outcome = ScreenshotToolRun::Outcome;

TEST_F(LinuxScreenshotToolTest, NoToolMeansUnavailable) {
    EXPECT_FALSE(tool.isAvailable());
    EXPECT_EQ(tool.capture(dir / "shot.png"), (ScreenshotToolRun{Outcome::failed, "no screenshot tool is installed"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

TEST_F(LinuxScreenshotToolTest, FirstToolInOrderRunsWithItsArguments) {
    struct Case {
        std::vector<std::string> installed;
        std::string expectedArgs;  // one per line, the path last
    };
    // The tools are listed in an order that differs from the preference: maim and spectacle both
    // win over scrot, and maim over gnome-screenshot.
    const std::vector<Case> cases{
        {{"scrot", "maim"}, "-s\n"},
        {{"scrot", "spectacle"}, "-b\n-n\n-r\n-o\n"},
        {{"maim", "gnome-screenshot"}, "-a\n-f\n"},
        {{"scrot"}, "-s\n"},
    };
    for (const Case& c : cases) {
        // Removes the tools of the case before, which might otherwise be preferred to this case's.
        std::filesystem::remove_all(bin);
        std::filesystem::create_directories(bin);
        for (const auto& name : c.installed) installTool(name, 0);
        // A path a shell would expand: it must reach the tool as one literal argument.
        const auto shot = dir / "shot $(touch pwned) 'x'.png";
        EXPECT_TRUE(tool.isAvailable());
        ASSERT_EQ(tool.capture(shot).outcome, Outcome::finished);
        EXPECT_EQ(readFile(log), c.expectedArgs + shot.string() + "\n");
        EXPECT_EQ(readFile(shot), "PNG");
        // An expanded command would create the file in the working directory, or beside the
        // picture if the tool ran there, so both places are checked.
        EXPECT_FALSE(std::filesystem::exists("pwned"));
        EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    }
}

TEST_F(LinuxScreenshotToolTest, AnErrorExitIsACancelOnlyInTheToolsOwnWordsElseAFailureThatSaysWhy) {
    struct Case {
        const char* tool;
        int status;
        std::string says;
        ScreenshotToolRun expected;
    };
    const std::string chatter(5000, 'x');
    // Known cancel wording counts even when another line follows it, as in the third row.
    // Otherwise the last non-blank line is reported, trimmed, which skips the 5000 characters of
    // chatter. Silence falls back to the exit status, and a line of 300 characters is cut to 120
    // plus an ellipsis.
    const std::vector<Case> cases{
        {"maim", 1, "Selection was cancelled by keystroke or right-click.\n", {Outcome::cancelled, {}}},
        {"scrot", 1, "scrot: Key was pressed, aborting shot\n", {Outcome::cancelled, {}}},
        {"scrot", 1, "scrot: Key was pressed, aborting shot\nscrot: no image grabbed: Resource temporarily unavailable\n",
         {Outcome::cancelled, {}}},
        {"scrot", 1, "scrot: failed to grab keyboard\n", {Outcome::failed, "scrot: failed to grab keyboard"}},
        {"scrot", 1, chatter + "\nstarting\n  scrot: no display  \n\n", {Outcome::failed, "scrot: no display"}},
        {"maim", 2, "", {Outcome::failed, "maim exited with status 2"}},
        {"maim", 1, std::string(300, 'e'), {Outcome::failed, std::string(120, 'e') + "\u2026"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(bin);
        std::filesystem::create_directories(bin);
        installTool(c.tool, c.status, c.says);
        EXPECT_EQ(tool.capture(dir / "shot.png"), c.expected) << c.tool << ": " << c.says.substr(0, 60);
        EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
    }
}

TEST_F(LinuxScreenshotToolTest, RelativeOutputBecomesAbsolute) {
    installTool("maim", 0);
    // As a relative path this name would look like options to the tool; an absolute path starts
    // with a slash and cannot.
    const auto argv = LinuxScreenshotTool::commandFor("-rf.png");
    ASSERT_TRUE(argv);
    EXPECT_EQ(argv->front(), (bin / "maim").string());
    EXPECT_TRUE(std::filesystem::path(argv->back()).is_absolute());
}

TEST_F(LinuxScreenshotToolTest, ToolThatCannotStartIsAFailure) {
    // The message gives the bare file name without its folder. An empty command is also reported
    // as a failure.
    const ScreenshotToolRun missing = tool.runAndWait({(dir / "no-such-tool").string()});
    EXPECT_EQ(missing.outcome, Outcome::failed);
    EXPECT_TRUE(missing.problem.starts_with("cannot start no-such-tool")) << missing.problem;
    EXPECT_EQ(tool.runAndWait({}).outcome, Outcome::failed);
}

// A tool the user has open while the program locks or quits: asked to stop, killed when it
// does not, and never waited for on the calling thread.
class EndingScreenshotToolTest : public LinuxScreenshotToolTest {
protected:
    // A stand-in tool that notes its process id and waits for the user for ever; with
    // `ignoresTerm` it (and what it starts) also shrugs off SIGTERM.
    void installWaitingTool(bool ignoresTerm) {
        // The script calls /bin/sleep by its full path because the fixture's PATH does not include
        // /bin.
        const auto path = bin / "maim";
        std::ofstream(path) << "#!/bin/sh\n"
                            << (ignoresTerm ? "trap '' TERM\n" : "") << "echo $$ > \"$TOVRA_TOOL_LOG.pid\"\n"
                            << "while :; do /bin/sleep 0.05; done\n";
        ::chmod(path.c_str(), 0755);
    }

    std::optional<pid_t> toolPid() {
        // The shell creates the file before it writes the number, so an empty file means the tool
        // is not ready yet. Zero is refused because kill would then signal the test's own process
        // group.
        std::ifstream in(log.string() + ".pid");
        pid_t pid = 0;
        if (in >> pid && pid > 0) return pid;
        return std::nullopt;
    }

    void TearDown() override {
        // Whatever the outcome, no tool outlives the test.
        if (const auto pid = toolPid()) ::kill(-*pid, SIGKILL);
        if (worker.joinable()) worker.join();
    }

    void startCapture() {
        worker = std::thread([this] {
            // The result is stored before finished is set, so whoever sees finished as true also
            // reads the settled result.
            result = tool.capture(dir / "shot.png").outcome;
            finished = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return toolPid().has_value(); }, 10000)) << "the tool never started";
    }

    std::thread worker;
    std::atomic<bool> finished{false};
    std::atomic<Outcome> result{Outcome::finished};
};

TEST_F(EndingScreenshotToolTest, AToolThatStopsOnRequestEndsWithinTheGrace) {
    installWaitingTool(false);
    startCapture();
    // The grace of 60 seconds is far longer than the 10-second wait below, so an end within that
    // wait must come from SIGTERM and not from the later kill.
    tool.endCaptures(std::chrono::seconds(60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 10000)) << "SIGTERM did not end the tool";
    EXPECT_EQ(result.load(), Outcome::cancelled) << "asked to stop: a cancel, not a failure";
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

TEST_F(EndingScreenshotToolTest, AToolThatIgnoresTheRequestIsKilledAfterTheGrace) {
    installWaitingTool(true);
    startCapture();
    QElapsedTimer call;
    call.start();
    tool.endCaptures(std::chrono::milliseconds(300));
    EXPECT_LT(call.elapsed(), 300) << "the grace was slept through";
    EXPECT_FALSE(finished.load()) << "the tool ignores SIGTERM";
    // Waiting through qWaitFor runs the event loop, which the delayed kill needs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 10000)) << "never killed";
    EXPECT_EQ(result.load(), Outcome::cancelled) << "asked to stop: a cancel, not a failure";

    // Without a grace (no event loop will run any more) the kill is immediate.
    std::filesystem::remove(log.string() + ".pid");
    // The old thread must be joined before startCapture assigns a new one, since assigning over a
    // joinable std::thread ends the program. With the old process id file gone, startCapture waits
    // for the new tool.
    worker.join();
    finished = false;
    startCapture();
    tool.endCaptures(std::chrono::milliseconds::zero());
    // Joins directly, without an event loop, so it returns only if the kill has already been sent.
    worker.join();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(result.load(), Outcome::cancelled) << "asked to stop: a cancel, not a failure";
    EXPECT_NO_THROW(tool.endCaptures(std::chrono::milliseconds(300))) << "nothing left to end";
}

}  // namespace
}  // namespace tovra
