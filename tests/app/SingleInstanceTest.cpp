// One running copy per user: the lock, the socket, re-open requests, stale sockets and
// strangers on the socket.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QSignalSpy>

#include <fstream>

#include "app/SingleInstance.h"
#include "tests/controller/ControllerHarness.h"
#include "tests/support/LeftoverSocket.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(SingleInstance, ASecondClaimAsksTheFirstToReopen) {
    test::TempDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
    ASSERT_TRUE(first.listen()) << first.errorString().toStdString();
    EXPECT_EQ(first.socketPath(), folder.path() / SingleInstance::serverName().toStdString());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

    SingleInstance second(folder.path());
    EXPECT_EQ(second.claim(2s), SingleInstance::Claim::reopenSent);
    ASSERT_TRUE(test::waitFor([&] { return reopened.count() == 1; }));

    SingleInstance third(folder.path());
    EXPECT_EQ(third.claim(2s), SingleInstance::Claim::reopenSent);
    ASSERT_TRUE(test::waitFor([&] { return reopened.count() == 2; }));
}

TEST(SingleInstance, AHeldLockWithoutAListenerIsUnreachableAfterTheDeadline) {
    test::TempDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);  // not listening (yet)
    SingleInstance second(folder.path());
    EXPECT_EQ(second.claim(200ms), SingleInstance::Claim::unreachable);
}

TEST(SingleInstance, ALeftoverSocketOfACrashedCopyDoesNotBlockTheNextStart) {
    test::TempDir folder;
    const fs::path socket = folder.path() / SingleInstance::serverName().toStdString();
    ASSERT_TRUE(test::leaveBoundSocket(socket));

    SingleInstance next(folder.path());
    ASSERT_EQ(next.claim(1s), SingleInstance::Claim::first);
    ASSERT_TRUE(next.listen()) << next.errorString().toStdString();
    QSignalSpy reopened(&next, &SingleInstance::reopenRequested);
    SingleInstance later(folder.path());
    EXPECT_EQ(later.claim(2s), SingleInstance::Claim::reopenSent);
    EXPECT_TRUE(test::waitFor([&] { return reopened.count() == 1; }));
}

TEST(SingleInstance, OnlyTheExactMessageReopens) {
    test::TempDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(1s), SingleInstance::Claim::first);
    ASSERT_TRUE(first.listen());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

    for (const QByteArray& message : {QByteArray("quit\n"), QByteArray(200, 'x'), QByteArray("reopen now\n")}) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(first.socketPath().string()));
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(message);
        ASSERT_TRUE(socket.waitForBytesWritten(2000));
        EXPECT_TRUE(test::waitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }))
            << "the copy hangs up: " << message.left(20).toStdString();
    }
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
    EXPECT_FALSE(fs::exists(folder.path() / SingleInstance::serverName().toStdString()));

    std::ofstream(folder / "file") << "x";
    SingleInstance nowhere(folder / "file");
    EXPECT_EQ(nowhere.claim(1s), SingleInstance::Claim::failed);
    EXPECT_FALSE(nowhere.errorString().isEmpty());
}

}  // namespace
}  // namespace tovra
