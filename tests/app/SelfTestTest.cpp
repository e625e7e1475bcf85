// The self-test on a throw-away folder: its one line, its status and what it leaves behind.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/SelfTest.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

// Compared in full, so the clip count at its end is part of the promise: one clip stored and found
// again.
const std::string kSuccess = "\u2705 Tovra self-test OK \u2014 crypto + vault work in this bundle (clips=1).";
const std::string kFailurePrefix = "\u274C Tovra self-test FAILED \u2014 vault could not be created/unlocked: ";

TEST(SelfTest, ACleanRunCountsOneClipAndLeavesNothingBehind) {
    test::TempDir temporary;
    // The folder is passed as a function, so that failing to find one happens inside the self-test
    // and can be reported by it.
    const SelfTestOutcome outcome = performSelfTest([&] { return temporary.path(); });
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.line, kSuccess);
    EXPECT_TRUE(fs::is_empty(temporary.path()));
}

// A SIGTERM during the test ends the program still, but only once the test is done: its
// throw-away keys are never left behind.
TEST(SelfTest, ASignalDuringTheTestEndsTheProgramAfterIt) {
    test::TempDir temporary;
    const fs::path finished = temporary.path() / "finished";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child sends SIGTERM to itself in the middle of the held work. If the signal were not
        // held, it would end there and never write the file.
        holdingEndingSignals([&] {
            ::kill(::getpid(), SIGTERM);
            // The temporary stream closes at the end of this statement, so the text is on file
            // before the held signal ends the process.
            std::ofstream(finished) << "the work went on to its end";
            return 0;
        });
        _exit(0);  // never reached: the held signal ends the process first
    }
    int status = 0;
    // The file alone would not do: the status must also show a death by SIGTERM, since a swallowed
    // signal would end in a plain exit.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(fs::exists(finished));
}

TEST(SelfTest, AnUnusableTemporaryFolderFailsWithTheErrorAndLeavesNothing) {
    test::TempDir temporary;
    const fs::path file = temporary / "not-a-folder";
    std::ofstream(file) << "x";

    struct Case {
        const char* what;
        std::function<fs::path()> folder;
    };
    // One folder is handed over but cannot be used, the other is never handed over because the
    // function throws. Both must come out as an outcome and not as an exception.
    const std::vector<Case> cases{
        {"a file where the folder should be", [&] { return file; }},
        {"no temporary folder at all", []() -> fs::path { throw std::runtime_error("no temporary folder"); }},
    };
    for (const Case& c : cases) {
        const SelfTestOutcome outcome = performSelfTest(c.folder);
        EXPECT_EQ(outcome.status, 1) << c.what;
        // rfind() with position 0 can match only at the very start, so this reads as "begins with
        // the prefix".
        ASSERT_EQ(outcome.line.rfind(kFailurePrefix, 0), 0u) << outcome.line;
        EXPECT_GT(outcome.line.size(), kFailurePrefix.size()) << "the error's text follows: " << c.what;
        EXPECT_EQ(outcome.line.find('\n'), std::string::npos);
    }
    // Counted after both cases, so neither may have left anything beside the file made above.
    EXPECT_EQ(std::distance(fs::directory_iterator(temporary.path()), fs::directory_iterator()), 1)
        << "only the file that was there";
}

TEST(SelfTest, EmitWritesTheLineAndOneLineFeedInOneWrite) {
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets), 0);
    // Both lines are sent before anything is read. Had a line and its line feed been written
    // apart, the first packet would lack the "\n".
    emitLine(sockets[0], kSuccess);
    emitLine(sockets[0], "second");
    char buffer[512];
    // A sequenced-packet socket keeps write boundaries: one packet per write.
    const ssize_t first = ::recv(sockets[1], buffer, sizeof buffer, 0);
    ASSERT_GT(first, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(first)), kSuccess + "\n");
    const ssize_t second = ::recv(sockets[1], buffer, sizeof buffer, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(second)), "second\n");
    ::close(sockets[0]);
    ::close(sockets[1]);
}

}  // namespace
}  // namespace tovra
