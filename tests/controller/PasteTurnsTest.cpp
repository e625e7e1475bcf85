#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/PasteTurns.h"

namespace tovra {
namespace {

// `later` runs nothing by itself here: the test runs what it was handed, as an event loop would.
struct Turns {
    std::vector<std::function<void()>> handedLater;
    PasteTurns turns{[this](std::function<void()> next) { handedLater.push_back(std::move(next)); }};
    void runLater() {
        auto due = std::move(handedLater);
        handedLater.clear();
        for (auto& next : due) next();
    }
};

TEST(PasteTurns, EachPasteRunsOnceTheTurnBeforeItIsLetGoOfInTheOrderAsked) {
    Turns t;
    std::vector<std::string> ran;
    PasteTurns::Turn held;
    t.turns.take([&](PasteTurns::Turn turn) {
        ran.push_back("first");
        held = turn;  // kept, as a callback still to come keeps it
    });
    t.turns.take([&](PasteTurns::Turn) { ran.push_back("second"); });
    t.turns.take([&](PasteTurns::Turn) { ran.push_back("third"); });
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    EXPECT_EQ(t.turns.waiting(), 2u);

    PasteTurns::Turn copy = held;
    held.reset();
    t.runLater();
    EXPECT_EQ(ran, std::vector<std::string>{"first"}) << "a copy of the turn still holds it";
    copy.reset();
    EXPECT_EQ(ran, std::vector<std::string>{"first"}) << "never inside the call that let go";
    t.runLater();
    // The second let go of its turn at once: the third follows on the next round.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    t.runLater();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(t.turns.busy());

    // With nobody waiting a paste runs at once, and letting go hands nothing on.
    t.turns.take([&](PasteTurns::Turn) { ran.push_back("alone"); });
    EXPECT_EQ(ran.back(), "alone");
    EXPECT_TRUE(t.handedLater.empty());
    EXPECT_FALSE(t.turns.busy());
}

TEST(PasteTurns, EndingDropsWhatWaitsAndTurnsLetGoOfLaterPassToNobody) {
    std::vector<std::string> ran;
    std::vector<std::function<void()>> handedLater;
    const auto later = [&](std::function<void()> next) { handedLater.push_back(std::move(next)); };
    {
        PasteTurns turns(later);
        PasteTurns::Turn held;
        turns.take([&](PasteTurns::Turn turn) { held = turn; });
        turns.take([&](PasteTurns::Turn) { ran.push_back("dropped"); });
        turns.end();
        turns.take([&](PasteTurns::Turn) { ran.push_back("taken after the end"); });
        held.reset();
    }
    PasteTurns::Turn outliving;
    {
        PasteTurns turns(later);
        turns.take([&](PasteTurns::Turn turn) { outliving = turn; });
        turns.take([&](PasteTurns::Turn) { ran.push_back("dropped with its owner"); });
    }
    outliving.reset();
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(handedLater.empty());
}

}  // namespace
}  // namespace tovra
