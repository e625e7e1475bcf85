/*
 * Drives a status dot through its off, lit and Reduce Motion states and reads back the look it
 * would paint with. Two animations are followed apart from each other: the turn between the grey
 * and accent looks, which ends by itself, and the breathing, which runs on while the dot is
 * active. Checks made straight after setActive() see the first frame; later ones wait for the turn
 * or the breath to get far enough.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/StatusDot.h"

namespace tovra {
namespace {

TEST(StatusDotTest, BreathesWhileActiveAndStaysStillWhilePaused) {
    FakeAccessibilityPreferences preferences;
    StatusDot dot(preferences);
    dot.show();
    EXPECT_FALSE(dot.isBreathing());
    EXPECT_EQ(dot.look().fill, Theme::secondaryText());
    EXPECT_EQ(dot.look().glow.alpha(), 0);
    EXPECT_EQ(dot.look().scale, 1.0);

    dot.setActive(true);
    EXPECT_TRUE(dot.isBreathing());
    // Starts from the small, faint phase, turning to the accent on the snappy spring.
    EXPECT_EQ(dot.breathe(), 0.0);
    EXPECT_TRUE(dot.isTurning());
    EXPECT_DOUBLE_EQ(dot.look().glowRadius, StatusDot::smallGlow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dot.isTurning(); }, 3000));
    EXPECT_EQ(dot.look().fill, Theme::accent());
    EXPECT_NEAR(dot.look().glow.alphaF(), StatusDot::glowOpacity, 0.01);
    // At breath 0 scale and glow sit at their small values, so the strict comparisons below need
    // the breath well under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dot.breathe() > 0.5; }, 3000));
    EXPECT_GT(dot.look().scale, StatusDot::smallScale);
    EXPECT_GT(dot.look().glowRadius, StatusDot::smallGlow);

    dot.setActive(false);
    EXPECT_FALSE(dot.isBreathing());
    // The breathing glow drops to its small radius at once, while the colour still has its turn to
    // finish.
    EXPECT_DOUBLE_EQ(dot.look().glowRadius, StatusDot::smallGlow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dot.isTurning(); }, 3000));
    EXPECT_EQ(dot.look().scale, 1.0);
    EXPECT_EQ(dot.look().fill, Theme::secondaryText());
    EXPECT_EQ(dot.look().glow.alpha(), 0);
}

TEST(StatusDotTest, ReduceMotionKeepsTheLitDotStillAtFullSize) {
    FakeAccessibilityPreferences preferences;
    preferences.setReduceMotion(true);
    StatusDot dot(preferences);
    dot.show();
    dot.setActive(true);
    EXPECT_FALSE(dot.isBreathing());
    EXPECT_EQ(dot.look().scale, 1.0);
    EXPECT_DOUBLE_EQ(dot.look().glowRadius, StatusDot::smallGlow);
    // Read without a wait: with Reduce Motion the accent is there at once too.
    EXPECT_EQ(dot.look().fill, Theme::accent());
}

}  // namespace
}  // namespace tovra
