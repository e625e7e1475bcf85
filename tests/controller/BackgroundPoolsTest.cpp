#include <gtest/gtest.h>

#include <QTest>
#include <QtConcurrent>

#include <atomic>
#include <chrono>

#include "controller/BackgroundPools.h"
#include "controller/ClipboardController.h"

namespace tovra {
namespace {

// What a job keeps in its thread for the next one (a list's scratch buffers) lives until the
// thread ends.
std::atomic<int> keptAlive{0};
struct KeptForNextJob {
    KeptForNextJob() { ++keptAlive; }
    ~KeptForNextJob() { --keptAlive; }
};

// Idle memory is given back after a quiet spell; what the work pools' threads keep per thread
// must be gone by then, or it stays resident until the thread happens to end.
TEST(BackgroundPools, WhatAnIdleThreadKeptIsFreedBeforeIdleMemoryIsGivenBack) {
    BackgroundPools pools;
    for (QThreadPool* pool : {&pools.userInitiated, &pools.utility, &pools.background}) {
        QtConcurrent::run(pool, [] {
            thread_local KeptForNextJob kept;
            (void)kept;
        }).waitForFinished();
    }
    ASSERT_EQ(keptAlive.load(), 3);
    const auto quiet = std::chrono::milliseconds(ClipboardController::memoryReleaseDelay).count();
    EXPECT_TRUE(QTest::qWaitFor([] { return keptAlive.load() == 0; }, int(quiet)))
        << keptAlive.load() << " threads still hold theirs";
}

}  // namespace
}  // namespace tovra
