// SIGINT, SIGTERM and SIGHUP arrive as one Qt signal on the main thread.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <signal.h>

#include "app/TerminationSignals.h"
#include "tests/controller/ControllerHarness.h"

namespace tovra {
namespace {

TEST(TerminationSignals, EachQuitSignalBecomesOneRequest) {
    TerminationSignals termination;
    ASSERT_TRUE(termination.install());
    QSignalSpy requested(&termination, &TerminationSignals::requested);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        const int before = requested.count();
        ASSERT_EQ(::raise(number), 0);
        ASSERT_TRUE(test::waitFor([&] { return requested.count() == before + 1; })) << number;
        EXPECT_EQ(requested.last().at(0).toInt(), number);
    }
}

// A signal that comes before there is anyone to tell (the program still setting itself up)
// is told once the object listens, and ends nothing on its own.
TEST(TerminationSignals, ASignalBeforeTheObjectListensIsToldOnceItDoes) {
    ASSERT_TRUE(TerminationSignals::catchEarly());
    ASSERT_EQ(::raise(SIGTERM), 0);
    TerminationSignals termination;
    QSignalSpy requested(&termination, &TerminationSignals::requested);
    ASSERT_TRUE(termination.install());
    ASSERT_TRUE(test::waitFor([&] { return requested.count() == 1; }));
    EXPECT_EQ(requested.last().at(0).toInt(), SIGTERM);
}

}  // namespace
}  // namespace tovra
