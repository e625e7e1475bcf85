/*
 * Checks the observer list and three fakes for desktop services: accessibility preferences, global
 * pointer clicks and the window system. The list is tested for changes made from inside a
 * notification, the fakes for what they report and record.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ObserverList.h"
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeGlobalPointerClicks.h"
#include "platform/fake/FakeWindowSystem.h"

namespace tovra {
namespace {

TEST(ObserverListTest, ObserversMayRemoveThemselvesAndOthersWhileNotified) {
    ObserverList<int> list;
    std::vector<std::string> calls;
    // Declared before the first observer, which captures it by reference; the real ID is filled in
    // below, before notify runs.
    ObserverList<int>::ID second = 0;
    const auto first = list.add([&](int v) {
        calls.push_back("first " + std::to_string(v));
        list.remove(second);  // the later one is skipped in this round
    });
    second = list.add([&](int) { calls.push_back("second"); });
    EXPECT_NE(first, 0u);
    list.notify(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7"}));
    EXPECT_EQ(list.size(), 1u);

    const auto self = list.add([&](int) {
        calls.push_back("self");
        list.add([&](int) { calls.push_back("added"); });  // joins from the next round
    });
    // Without the first observer, the next round reaches only the one that adds another. That
    // newcomer stays silent for value 1 and is heard for value 2.
    list.remove(first);
    list.notify(1);
    EXPECT_EQ(calls.back(), "self");
    list.remove(self);
    list.notify(2);
    EXPECT_EQ(calls.back(), "added");
}

// Three sets give two notifications, because the second setReduceMotion(true) changes nothing.
// After removal even a real change leaves the count at 2.
TEST(FakeAccessibilityPreferencesTest, NotifiesOnlyRealChanges) {
    FakeAccessibilityPreferences preferences;
    int changes = 0;
    const auto id = preferences.addObserver([&] { ++changes; });
    EXPECT_FALSE(preferences.reduceMotion());
    EXPECT_FALSE(preferences.reduceTransparency());
    preferences.setReduceMotion(true);
    preferences.setReduceMotion(true);
    preferences.setReduceTransparency(true);
    EXPECT_TRUE(preferences.reduceMotion());
    EXPECT_TRUE(preferences.reduceTransparency());
    EXPECT_EQ(changes, 2);
    preferences.removeObserver(id);
    preferences.setReduceMotion(false);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(preferences.observerCount(), 0u);
}

TEST(FakeGlobalPointerClicksTest, DeliversPressesOnlyWhileAvailable) {
    FakeGlobalPointerClicks clicks;
    std::vector<GlobalButtonPress> seen;
    clicks.addObserver([&](const GlobalButtonPress& p) { seen.push_back(p); });
    clicks.press(3, 10, 20);
    // A press made while unavailable is dropped, not queued, so only the press of button 3 is
    // seen.
    clicks.setAvailable(false);
    EXPECT_FALSE(clicks.available());
    clicks.press(1, 0, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].button, 3);
    EXPECT_EQ(seen[0].x, 10);
    EXPECT_EQ(seen[0].y, 20);
}

// The constructor argument sets the starting compositor state. Window requests are kept in the
// order they were made.
TEST(FakeWindowSystemTest, RecordsWorkspaceRequestsAndSwitchesTheCompositor) {
    FakeWindowSystem windowSystem(false);
    EXPECT_FALSE(windowSystem.hasCompositor());
    windowSystem.setCompositor(true);
    EXPECT_TRUE(windowSystem.hasCompositor());
    windowSystem.showOnAllWorkspaces(5);
    windowSystem.showOnAllWorkspaces(9);
    EXPECT_EQ(windowSystem.allWorkspaceWindows(), (std::vector<WindowSystem::NativeWindow>{5, 9}));
}

}  // namespace
}  // namespace tovra
