// One running copy per user: the lock, the socket, re-open requests, stale sockets and
// strangers on the socket.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "app/SingleInstance.h"
#include "tests/controller/ControllerHarness.h"
#include "tests/support/LeftoverSocket.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A later launch's claim, made on another thread as by another process, while this thread
// serves the running copy's socket (its answers come from the event loop).
SingleInstance::Claim claimServed(SingleInstance& later, std::chrono::milliseconds deadline) {
    // A direct call would block this thread, the very one that has to answer, and the claim could
    // only run out of time.
    auto claim = std::async(std::launch::async, [&] { return later.claim(deadline); });
    // Polls with a zero wait while events are handled. The two minutes are only a limit for a slow
    // machine; the claim has its own deadline.
    test::waitFor([&] { return claim.wait_for(0ms) == std::future_status::ready; }, 120000);
    return claim.get();
}

TEST(SingleInstance, ASecondClaimAsksTheFirstToReopen) {
    test::TempDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
    // Claiming takes the lock and listening opens the socket: two steps, and later launches can be
    // answered only after the second.
    ASSERT_TRUE(first.listen()) << first.errorString().toStdString();
    EXPECT_EQ(first.socketPath(), folder.path() / SingleInstance::serverName().toStdString());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

    SingleInstance second(folder.path());
    EXPECT_EQ(claimServed(second, 2s), SingleInstance::Claim::reopenSent);
    // The later launch may have its answer before the signal is seen here, so the count is waited
    // for.
    ASSERT_TRUE(test::waitFor([&] { return reopened.count() == 1; }));

    // A third launch shows that the socket goes on serving after its first request.
    SingleInstance third(folder.path());
    EXPECT_EQ(claimServed(third, 2s), SingleInstance::Claim::reopenSent);
    ASSERT_TRUE(test::waitFor([&] { return reopened.count() == 2; }));
}

// A demo and the real program run side by side: a demo launch never opens the real history,
// and a real launch (autostart) never ends in the demo's throw-away vault. Each reopens its own.
TEST(SingleInstance, ADemoAndTheRealProgramNeverStandInForEachOther) {
    test::TempDir folder;
    SingleInstance real(folder.path());
    ASSERT_EQ(real.claim(1s), SingleInstance::Claim::first);
    ASSERT_TRUE(real.listen());
    SingleInstance demo(folder.path(), SingleInstance::Kind::demo);
    // The same folder, yet this claim is also the first, so the two kinds cannot share a lock.
    ASSERT_EQ(demo.claim(1s), SingleInstance::Claim::first);
    ASSERT_TRUE(demo.listen()) << demo.errorString().toStdString();
    EXPECT_NE(demo.socketPath(), real.socketPath());
    QSignalSpy realReopened(&real, &SingleInstance::reopenRequested);
    QSignalSpy demoReopened(&demo, &SingleInstance::reopenRequested);

    SingleInstance secondDemo(folder.path(), SingleInstance::Kind::demo);
    EXPECT_EQ(claimServed(secondDemo, 2s), SingleInstance::Claim::reopenSent);
    ASSERT_TRUE(test::waitFor([&] { return demoReopened.count() == 1; }));
    SingleInstance secondReal(folder.path());
    EXPECT_EQ(claimServed(secondReal, 2s), SingleInstance::Claim::reopenSent);
    ASSERT_TRUE(test::waitFor([&] { return realReopened.count() == 1; }));
    // The demo's count is read again after the real program was re-opened: a request that reached
    // both would have made it 2.
    EXPECT_EQ(demoReopened.count(), 1);
}

// A launch while the running copy quits (waiting for a large store, clearing the history) is
// not answered by re-opening the copy about to end: it waits for the lock and runs. A quit
// that is cancelled meanwhile re-opens the running copy as asked instead.
TEST(SingleInstance, ALaunchDuringAQuitRunsOnceTheQuitEnds) {
    struct Case {
        const char* what;
        bool quitEnds;
    };
    for (const Case c : {Case{"the quit ends", true}, Case{"the quit is cancelled", false}}) {
        SCOPED_TRACE(c.what);
        test::TempDir folder;
        auto first = std::make_unique<SingleInstance>(folder.path());
        ASSERT_EQ(first->claim(1s), SingleInstance::Claim::first);
        ASSERT_TRUE(first->listen());
        std::atomic<bool> quitting = true;
        // Asked whenever a launch knocks; as long as it says true, the launch is told to wait and
        // reopenRequested stays silent.
        first->answerQuittingWhile([&] { return quitting.load(); });
        QSignalSpy reopened(first.get(), &SingleInstance::reopenRequested);

        SingleInstance later(folder.path());
        // Claims with 300 ms on a thread of its own, so that this one can keep answering as the
        // running copy.
        auto claim = std::async(std::launch::async, [&] { return later.claim(300ms); });
        // Well past the claim's own deadline: a quit may take longer than a start.
        test::waitFor([] { return false; }, 1000);
        // After 1000 ms, more than three times the deadline, the claim must still be waiting: the
        // answer of a quitting copy holds the deadline off.
        ASSERT_EQ(claim.wait_for(0ms), std::future_status::timeout) << "the launch gave up on a quitting copy";
        EXPECT_EQ(reopened.count(), 0) << "a quitting copy re-opened";
        if (c.quitEnds) {
            first.reset();  // the process ends: its lock and socket go
        } else {
            // From here the running copy answers normally, and the waiting launch must find that
            // out by itself.
            quitting = false;
        }
        test::waitFor([&] { return claim.wait_for(0ms) == std::future_status::ready; }, 10000);
        ASSERT_EQ(claim.wait_for(0ms), std::future_status::ready);
        // Once the lock is free the launch becomes the running copy; if the quit was called off,
        // it hands over its request and is done.
        EXPECT_EQ(claim.get(), c.quitEnds ? SingleInstance::Claim::first : SingleInstance::Claim::reopenSent);
        if (!c.quitEnds) {
            // Exactly one request arrives, however often the launch asked while it waited.
            EXPECT_TRUE(test::waitFor([&] { return reopened.count() == 1; }));
        }
    }
}

TEST(SingleInstance, AHeldLockWithoutAListenerIsUnreachableAfterTheDeadline) {
    test::TempDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);  // not listening (yet)
    SingleInstance second(folder.path());
    // Called directly, without claimServed(): nobody listens, so there is nothing to serve. The
    // lock says a copy is running, the socket never answers, and after 200 ms the two together
    // give unreachable.
    EXPECT_EQ(second.claim(200ms), SingleInstance::Claim::unreachable);
}

TEST(SingleInstance, ALeftoverSocketOfACrashedCopyDoesNotBlockTheNextStart) {
    test::TempDir folder;
    const fs::path socket = folder.path() / SingleInstance::serverName().toStdString();
    // Leaves a socket file with no process behind it. Binding to a path that exists fails, so
    // listen() has to clear it away first.
    ASSERT_TRUE(test::leaveBoundSocket(socket));

    SingleInstance next(folder.path());
    // The lock decides who is first, not the socket file, so the leftover does not count as a
    // running copy.
    ASSERT_EQ(next.claim(1s), SingleInstance::Claim::first);
    ASSERT_TRUE(next.listen()) << next.errorString().toStdString();
    QSignalSpy reopened(&next, &SingleInstance::reopenRequested);
    SingleInstance later(folder.path());
    // The new socket must really work, not merely open: a later launch gets through to it.
    EXPECT_EQ(claimServed(later, 2s), SingleInstance::Claim::reopenSent);
    EXPECT_TRUE(test::waitFor([&] { return reopened.count() == 1; }));
}

TEST(SingleInstance, OnlyTheExactMessageReopens) {
    test::TempDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
    ASSERT_TRUE(first.listen());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

    // An unknown word, 200 bytes without a line feed, and a text that merely begins like a
    // request: none may count as one.
    for (const QByteArray& message : {QByteArray("quit\n"), QByteArray(200, 'x'), QByteArray("reopen now\n")}) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(first.socketPath().string()));
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(message);
        ASSERT_TRUE(socket.waitForBytesWritten(2000));
        // The copy has to end the connection itself, or a stranger could keep it open for good.
        EXPECT_TRUE(test::waitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }))
            << "the copy hangs up: " << message.left(20).toStdString();
    }
    // Read after all three hang-ups, when each message has been dealt with.
    EXPECT_EQ(reopened.count(), 0);
}

TEST(SingleInstance, ClosingRemovesTheSocketButAnUnopenableLockFails) {
    test::TempDir folder;
    {
        SingleInstance first(folder.path());
        ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
        ASSERT_TRUE(first.listen());
        ASSERT_TRUE(fs::exists(first.socketPath()));
    }
    // The block above ended the first copy, and its destructor took the socket file along.
    EXPECT_FALSE(fs::exists(folder.path() / SingleInstance::serverName().toStdString()));

    // A regular file stands where the folder should be, so no lock can be created in it. That is
    // failed, with an error text, and not unreachable, which means that another copy holds the
    // lock.
    std::ofstream(folder / "file") << "x";
    SingleInstance nowhere(folder / "file");
    EXPECT_EQ(nowhere.claim(1s), SingleInstance::Claim::failed);
    EXPECT_FALSE(nowhere.errorString().isEmpty());
}

// Uses lstat(), so a link is reported as itself and not as its target. The mask 07777 keeps the
// permission bits with set-id and sticky, and drops the file type.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(SingleInstance, WithoutARuntimeFolderItUsesAPrivateFolderOfItsOwnInTheTemporaryFolder) {
    test::TempDir shared;
    fs::permissions(shared.path(), fs::perms::all | fs::perms::sticky_bit);  // like /tmp
    // With the runtime folder unset, defaultFolder() has to fall back on TMPDIR, which the next
    // line points at this test's own folder.
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    const test::ScopedEnv temporary("TMPDIR", shared.path().string());

    const SingleInstance::Folder folder = SingleInstance::defaultFolder();
    ASSERT_TRUE(folder.error.isEmpty()) << folder.error.toStdString();
    EXPECT_EQ(folder.path, shared.path() / SingleInstance::serverName().toStdString());
    // Open to its owner alone, even though the folder around it is open to everyone.
    EXPECT_EQ(modeOf(folder.path), 0700u);
    // Used again by the next launch.
    EXPECT_EQ(SingleInstance::defaultFolder().path, folder.path);

    // The folder must also do its job: the lock and the socket both go into it.
    SingleInstance first(folder.path);
    ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
    ASSERT_TRUE(first.listen()) << first.errorString().toStdString();
    EXPECT_EQ(first.lockPath().parent_path(), folder.path);
}

TEST(SingleInstance, AFolderSomeoneElseCouldHavePlantedIsRefused) {
    // Each plant has to take exactly this name, as it is the one privateFolderIn() looks for in
    // the shared folder.
    const fs::path name = SingleInstance::serverName().toStdString();
    struct Case {
        const char* what;
        std::function<void(const fs::path& place)> plant;
    };
    const std::vector<Case> cases{
        {"a folder others may write to",
         [](const fs::path& place) {
             fs::create_directory(place);
             fs::permissions(place, fs::perms::all);
         }},
        {"a folder others may read",
         [](const fs::path& place) {
             fs::create_directory(place);
             // Mode 0750: nobody else can write, yet being readable by the group is already enough
             // for a refusal.
             fs::permissions(place, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
         }},
        {"a link to a folder elsewhere",
         [](const fs::path& place) {
             fs::create_directory(place.parent_path() / "elsewhere");
             // The target is private, mode 0700, so only the link itself can be the reason to
             // refuse it.
             fs::permissions(place.parent_path() / "elsewhere", fs::perms::owner_all);
             fs::create_directory_symlink(place.parent_path() / "elsewhere", place);
         }},
        {"a file", [](const fs::path& place) { std::ofstream(place) << "x"; }},
    };
    for (const Case& c : cases) {
        // A fresh shared folder for each case, since all of them plant under the same name.
        test::TempDir shared;
        c.plant(shared.path() / name);
        const SingleInstance::Folder folder = SingleInstance::privateFolderIn(shared.path());
        EXPECT_TRUE(folder.path.empty()) << c.what;
        // The error names the place, so that the user can find what is in the way.
        EXPECT_TRUE(folder.error.contains(QString::fromStdString((shared.path() / name).string()))) << c.what;
    }

    // Another user's folder, private to them: only root can make one to test with.
    test::TempDir shared;
    const fs::path place = shared.path() / name;
    fs::create_directory(place);
    // Mode 0700 as it should be, which leaves the owner as the only thing wrong.
    fs::permissions(place, fs::perms::owner_all);
    // Without the right to give the folder away, only this last part is skipped; the cases above
    // have already been checked.
    if (::chown(place.c_str(), ::getuid() + 1, ::getgid()) != 0) GTEST_SKIP() << "cannot give a folder away";
    const SingleInstance::Folder folder = SingleInstance::privateFolderIn(shared.path());
    EXPECT_TRUE(folder.path.empty());
    EXPECT_TRUE(folder.error.contains("another user")) << folder.error.toStdString();
}

}  // namespace
}  // namespace tovra
