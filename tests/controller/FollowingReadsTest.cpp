#include <gtest/gtest.h>

#include <QObject>
#include <QTest>

#include <optional>
#include <vector>

#include "controller/Async.h"
#include "controller/FollowingReads.h"

namespace tovra {
namespace {

// A surface whose reloads end when the test says so: reload n is ends[n].
struct FollowingSurface {
    QObject context;
    std::vector<std::optional<Completion<void>>> ends;
    FollowingReads following{&context, [this] { begin(); }};

    void begin() {
        ends.emplace_back(Completion<void>{});
        following.began(ends.back()->future());
    }
    void end(std::size_t reload) { ends.at(reload)->finish(); }
    // Dropped unfinished: the reload's future ends cancelled.
    void drop(std::size_t reload) { ends.at(reload).reset(); }
    std::size_t reloads() const { return ends.size(); }
    // Lets the watchers of ended reloads report.
    static void deliver() { QTest::qWait(20); }
};

TEST(FollowingReads, AChangeReloadsAtOnceWhenNoReloadRuns) {
    FollowingSurface surface;
    surface.following.changed();
    EXPECT_EQ(surface.reloads(), 1u);
    surface.end(0);
    surface.deliver();
    surface.following.changed();
    EXPECT_EQ(surface.reloads(), 2u);
}

// However many changes come while a reload runs, it is left to finish, and one reload follows
// it; its end, finished or cancelled, lets the next change reload at once again.
TEST(FollowingReads, ChangesDuringAReloadCostOneReloadAfterIt) {
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "the running reload is cancelled" : "the running reload finishes");
        FollowingSurface surface;
        surface.begin();
        for (int copy = 0; copy < 5; ++copy) surface.following.changed();
        EXPECT_EQ(surface.reloads(), 1u);
        EXPECT_TRUE(surface.following.queued());
        if (cancelled) {
            surface.drop(0);
        } else {
            surface.end(0);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return surface.reloads() == 2u; }, 10000));
        EXPECT_FALSE(surface.following.queued());
        surface.end(1);
        surface.deliver();
        EXPECT_EQ(surface.reloads(), 2u);
        surface.following.changed();
        EXPECT_EQ(surface.reloads(), 3u);
    }
}

// A reload begun for another reason (a new search) reads every change seen before it: the
// changes that waited need no reload of their own, and the older reload's end starts nothing.
// A change during the newer one waits for the newer one.
TEST(FollowingReads, AReloadBegunMeanwhileReadsTheChangesThatWaited) {
    FollowingSurface surface;
    surface.begin();
    surface.following.changed();
    surface.begin();
    EXPECT_FALSE(surface.following.queued());
    surface.following.changed();
    surface.end(0);
    surface.deliver();
    EXPECT_EQ(surface.reloads(), 2u) << "the older reload's end did not wait for the newer one";
    surface.end(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface.reloads() == 3u; }, 10000));
}

// After a close, a lock or an unlock the running reload is let go of: what waited for it is
// dropped, and the next change reloads at once, whenever the old one ends.
TEST(FollowingReads, AForgottenReloadHoldsNoChangeBack) {
    FollowingSurface surface;
    surface.begin();
    surface.following.changed();
    surface.following.forget();
    EXPECT_FALSE(surface.following.queued());
    surface.following.changed();
    EXPECT_EQ(surface.reloads(), 2u);
    surface.end(0);
    surface.deliver();
    EXPECT_EQ(surface.reloads(), 2u);
}

}  // namespace
}  // namespace tovra
