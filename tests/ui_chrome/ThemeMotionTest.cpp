/*
 * Pins the theme's colours and the springs behind the animations to exact values. Each spring goes
 * through the same parameterised checks: first its constants, then its easing curve against its
 * own position over time, then the duration it hands to an animation. Reduce Motion must bring
 * that duration to zero.
 */
#include <gtest/gtest.h>

#include <QVariantAnimation>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/Theme.h"

namespace tovra {
namespace {

struct NamedColour {
    const char* name;
    QColor (*colour)();
    int red, green, blue;
};

TEST(ThemeTest, NamedColoursAreOpaqueWithTheirExactComponents) {
    const NamedColour table[] = {
        {"accent", Theme::accent, 217, 246, 157},     {"accentDeep", Theme::accentDeep, 168, 215, 117},
        {"accentSoft", Theme::accentSoft, 230, 250, 198}, {"onAccent", Theme::onAccent, 20, 28, 5},
        {"secret", Theme::secret, 244, 183, 64},      {"pinned", Theme::pinned, 245, 158, 11},
        {"danger", Theme::danger, 244, 86, 78},
    };
    for (const auto& row : table) {
        const QColor c = row.colour();
        // The spec is part of a QColor: one built from HSV could show the same components and
        // still compare unequal to an RGB one.
        EXPECT_EQ(c.spec(), QColor::Rgb) << row.name;
        EXPECT_EQ(c.red(), row.red) << row.name;
        EXPECT_EQ(c.green(), row.green) << row.name;
        EXPECT_EQ(c.blue(), row.blue) << row.name;
        EXPECT_EQ(c.alpha(), 255) << row.name;
    }
}

TEST(ThemeTest, PaletteIsDarkWithTheAccentAsHighlight) {
    const QPalette palette = Theme::darkPalette();
    EXPECT_LT(palette.color(QPalette::Window).lightness(), 60);
    EXPECT_GT(palette.color(QPalette::WindowText).lightness(), 200);
    EXPECT_EQ(palette.color(QPalette::Highlight), Theme::accent());
    EXPECT_EQ(Theme::windowBackground().alpha(), 255);
    // The tolerance leaves room for alpha kept in eight bits, where one step is 1/255, about
    // 0.004.
    EXPECT_NEAR(Theme::frostedFill().alphaF(), 0.92, 0.005);
}

// The name becomes the suffix of the generated test names, so it must be unique and made of
// letters, digits or underscores.
struct SpringRow {
    const char* name;
    const Spring& (*spring)();
    double response, damping;
};

// The instantiation runs this suite as Springs/MotionTest, so the plain TEST further down can use
// the name MotionTest as well.
class MotionTest : public ::testing::TestWithParam<SpringRow> {};

TEST_P(MotionTest, SpringHasItsResponseDampingAndNoBlend) {
    const Spring& spring = GetParam().spring();
    EXPECT_DOUBLE_EQ(spring.response, GetParam().response);
    EXPECT_DOUBLE_EQ(spring.dampingFraction, GetParam().damping);
    EXPECT_DOUBLE_EQ(spring.blendDuration, 0.0);
}

TEST_P(MotionTest, CurveFollowsTheSpringFromStartToTarget) {
    const Spring& spring = GetParam().spring();
    const QEasingCurve curve = spring.easingCurve();
    // position() takes seconds while the curve takes progress from 0 to 1, so the settling time in
    // seconds converts one to the other: progress 0.25 is compared with position(0.25 * total).
    const double total = std::chrono::duration<double>(spring.settlingDuration()).count();
    EXPECT_NEAR(curve.valueForProgress(0.0), 0.0, 1e-9);
    EXPECT_NEAR(curve.valueForProgress(1.0), 1.0, 1e-9);
    double peak = 0;
    for (int i = 1; i < 100; ++i) {
        const double progress = i / 100.0;
        EXPECT_NEAR(curve.valueForProgress(progress), spring.position(progress * total), 0.02) << progress;
        peak = std::max(peak, curve.valueForProgress(progress));
    }
    // Underdamped springs overshoot their target a little, never a lot.
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.05);
}

TEST_P(MotionTest, DurationIsTheSettlingTimeAndNothingUnderReduceMotion) {
    const Spring& spring = GetParam().spring();
    EXPECT_GT(spring.duration(false).count(), 150);
    EXPECT_LT(spring.duration(false).count(), 700);
    EXPECT_EQ(spring.duration(true).count(), 0);
    // Settled: within 0.1 % of the target from then on.
    const double end = std::chrono::duration<double>(spring.settlingDuration()).count();
    // Samples every 5 ms up to three times the settling time, so a late swing back out of the band
    // would be caught.
    for (double t = end; t < end * 3; t += 0.005) EXPECT_NEAR(spring.position(t), 1.0, 0.001);

    FakeAccessibilityPreferences preferences;
    QVariantAnimation animation;
    spring.apply(animation, preferences);
    EXPECT_EQ(animation.duration(), spring.settlingDuration().count());
    // The same animation is used again, which shows that apply() overwrites an earlier duration
    // and reads the preference on each call.
    preferences.setReduceMotion(true);
    spring.apply(animation, preferences);
    EXPECT_EQ(animation.duration(), 0);
}

INSTANTIATE_TEST_SUITE_P(Springs, MotionTest,
                         ::testing::Values(SpringRow{"snappy", Motion::snappy, 0.2, 0.9},
                                           SpringRow{"quick", Motion::quick, 0.28, 0.82},
                                           SpringRow{"smooth", Motion::smooth, 0.38, 0.86}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(MotionTest, FasterResponseSettlesSooner) {
    // The responses are 0.2, 0.28 and 0.38 s. Damping differs as well, so the order of the
    // settling times does not follow from the response alone.
    EXPECT_LT(Motion::snappy().settlingDuration(), Motion::quick().settlingDuration());
    EXPECT_LT(Motion::quick().settlingDuration(), Motion::smooth().settlingDuration());
}

}  // namespace
}  // namespace tovra
