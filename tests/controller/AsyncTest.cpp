#include <gtest/gtest.h>

#include <QObject>
#include <QTest>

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

}  // namespace
}  // namespace tovra
