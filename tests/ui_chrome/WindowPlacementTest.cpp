// Where ordinary windows go on a screen: the preferred size where it fits, else what fits but
// never less than the minimum, the whole frame (title bar included) inside the free area.
#include <gtest/gtest.h>

#include <QWidget>

#include "ui/chrome/WindowPlacement.h"

namespace tovra {
namespace {

TEST(FittedWindowFrame, KeepsTheWholeFrameInsideTheFreeArea) {
    const QSize library(1040, 680);
    const QSize least(880, 600);
    const QMargins titleBar(1, 32, 1, 1);
    // A 1366 × 768 laptop with a 32-pixel panel at the top, and a larger screen right of it.
    const QRect laptop(0, 32, 1366, 736);
    const QRect large(1366, 0, 2560, 1440);
    struct Case {
        const char* name;
        QRect available;
        std::optional<QRect> kept;
        QRect frame;
    };
    const std::vector<Case> cases{
        {"centred at its preferred size", laptop, std::nullopt, {163, 75, 1040, 680}},
        {"a frame kept inside stays", laptop, QRect(40, 100, 1000, 620), {40, 100, 1000, 620}},
        // Kept on a larger screen: as large as the laptop allows, moved inside it.
        {"a kept frame too large and too far right", laptop, QRect(900, 300, 1800, 1200), {1, 64, 1364, 703}},
        {"a kept frame above the panel is moved down", laptop, QRect(100, 0, 1040, 680), {100, 64, 1040, 680}},
        // A screen smaller than the minimum: the minimum, from the top left corner.
        {"a small screen gets the minimum", QRect(0, 0, 800, 600), std::nullopt, {1, 32, 880, 600}},
        {"centred on the large screen", large, std::nullopt, {2126, 395, 1040, 680}},
        // Kept below the minimum (shrunk on a screen of another scale): grown to it first, so
        // that it is placed inside at the size it will have.
        {"a kept frame below the minimum near the bottom", laptop, QRect(480, 400, 440, 300), {480, 167, 880, 600}},
    };
    for (const Case& c : cases) {
        const QRect frame = fittedWindowFrame(c.available, library, least, c.kept, titleBar);
        EXPECT_EQ(frame, c.frame) << c.name;
        if (c.available.width() >= least.width() + 2 && c.available.height() >= least.height() + 33) {
            EXPECT_TRUE(c.available.contains(frame.marginsAdded(titleBar))) << c.name;
        }
    }
}

TEST(WindowPlacement, PresentingShowsAMinimisedWindowAgain) {
    QWidget window;
    window.resize(300, 200);
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    presentWindow(window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace tovra
