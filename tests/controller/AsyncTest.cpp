#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "controller/Async.h"

namespace tovra {
namespace {

// A future whose continuation already ran is finished: cancelling it must not walk into the
// continuation's freed state (a use-after-free that the sanitizer build reports), and a
// future still under way is cancelled, which its producer sees.
TEST(Async, CancelIfRunningLeavesAFinishedFutureAloneAndCancelsARunningOne) {
    QObject context;
    for (const bool finishFirst : {true, false}) {
        SCOPED_TRACE(finishFirst ? "finished, its continuation ran" : "still under way");
        Completion<int> done;
        QFuture<int> future = done.future();
        bool continued = false;
        future.then(&context, [&continued](int) { continued = true; });  // its future is dropped
        if (finishFirst) {
            done.finish(7);
            ASSERT_TRUE(QTest::qWaitFor([&] { return continued; }, 10000));
        }
        cancelIfRunning(future);
        EXPECT_EQ(future.isCanceled(), !finishFirst);
        EXPECT_EQ(done.isCanceled(), !finishFirst);
        if (finishFirst) {
            EXPECT_EQ(future.result(), 7);
        }
    }
}

// Many jobs ending on the pool while their outcomes are being waited for: each outcome reaches
// the main thread exactly once. (Continuations attached to such jobs ran twice now and then,
// the second time crashing.)
TEST(Async, EveryOutcomeArrivesOnceWhileJobsEndOnThePool) {
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    QObject context;
    constexpr int jobs = 300'000;
    std::vector<int> arrived(jobs, 0);
    int started = 0, delivered = 0;
    while (started < jobs) {
        for (int i = 0; i < 100 && started < jobs; ++i, ++started) {
            // Jobs of a few sizes, so that some end just as their outcome starts being awaited.
            runInBackground(pool, &context, [started] {
                volatile int spin = 0;
                for (int step = 0; step < (started % 16) * 50; ++step) spin = spin + step;
                return started;
            }, [&](Attempt<int> outcome) {
                ASSERT_TRUE(outcome.value);
                ++arrived[std::size_t(*outcome.value)];
                ++delivered;
            });
        }
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered >= jobs; }, 60000));
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, jobs);
    EXPECT_EQ(std::count(arrived.begin(), arrived.end(), 1), jobs);
}

// A result is handed over as a value or as the future; none when the job threw, and nothing
// once the context is gone.
TEST(Async, RunOnPoolHandsOverTheResultOrTheFuture) {
    QThreadPool pool;
    QObject context;
    std::optional<int> value;
    bool futureSeen = false, threwCalled = false;
    runOnPool(pool, &context, [] { return 41; }, [&](int result) { value = result + 1; });
    runOnPool(pool, &context, [] { return 1; }, [&](QFuture<int> finished) { futureSeen = finished.result() == 1; });
    runOnPool(pool, &context, []() -> int { throw std::runtime_error("no"); }, [&](int) { threwCalled = true; });
    bool afterContext = false;
    {
        QObject gone;
        runOnPool(pool, &gone, [] { return 2; }, [&](int) { afterContext = true; });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return value && futureSeen; }, 10000));
    pool.waitForDone();
    QTest::qWait(20);
    EXPECT_EQ(*value, 42);
    EXPECT_FALSE(threwCalled);
    EXPECT_FALSE(afterContext);
}

}  // namespace
}  // namespace tovra
