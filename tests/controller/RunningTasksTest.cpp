/*
 * Checks how RunningTasks tracks tasks and holds back callbacks until none is running. begin()
 * returns the function that ends its task, and whenEmpty() runs its callback at once or keeps it
 * for later.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controller/RunningTasks.h"

namespace tovra {
namespace {

using Log = std::vector<std::string>;

TEST(RunningTasks, EveryWaiterRunsOnceWhenTheLastTaskEndsTasksBegunMeanwhileIncluded) {
    RunningTasks tasks;
    Log ran;
    tasks.whenEmpty([&] { ran.push_back("idle"); });
    EXPECT_EQ(ran, Log{"idle"}) << "nothing running: at once";

    std::function<void()> first = tasks.begin();
    std::function<void()> second = tasks.begin();
    std::function<void()> startedByA;
    tasks.whenEmpty([&] {
        ran.push_back("a");
        // Begun from inside a waiter, this raises the count from zero to one again, so b must go
        // back to waiting.
        startedByA = tasks.begin();
    });
    tasks.whenEmpty([&] { ran.push_back("b"); });
    first();
    first();  // ends nothing more
    EXPECT_EQ(tasks.size(), 1u);
    EXPECT_EQ(ran, Log{"idle"});
    second();
    EXPECT_EQ(ran, (Log{"idle", "a"})) << "b waits for the task that a began";
    startedByA();
    EXPECT_EQ(ran, (Log{"idle", "a", "b"}));
    EXPECT_TRUE(tasks.empty());
}

}  // namespace
}  // namespace tovra
