// Where the popover and the edge panels appear.
#include <gtest/gtest.h>

#include "ui/surfaces/PanelPlacement.h"

namespace tovra {
namespace {

TEST(PopoverOrigin, HangsUnderTheIconInsideTheScreen) {
    const QRect screen(0, 24, 1280, 1000);  // a 24-pixel top panel
    const QSize size(372, 480);
    struct Case {
        const char* what;
        QRect icon;
        QPoint expected;
    };
    // QRect::center() rounds down for an even width: columns 600 to 623 give 611, and half of the
    // 372-pixel popover to the left of that is x = 425. The y of 30 is the icon's 24 pixels plus a
    // 6-pixel gap; over an icon in a bottom panel the same gap gives 1000 - 6 - 480 = 514.
    const std::vector<Case> cases{
        {"centred under an icon in the middle", QRect(600, 0, 24, 24), QPoint(611 - 186, 30)},
        {"pushed left at the right edge", QRect(1256, 0, 24, 24), QPoint(1280 - 372, 30)},
        {"pushed right at the left edge", QRect(0, 0, 24, 24), QPoint(0, 30)},
        {"above an icon in a bottom panel", QRect(600, 1000, 24, 24), QPoint(425, 1000 - 6 - 480)},
        {"top right when the icon is unknown", QRect(), QPoint(1280 - 372 - 6, 30)},
    };
    for (const Case& c : cases) EXPECT_EQ(popoverOrigin(c.icon, screen, size), c.expected) << c.what;
}

TEST(EdgePanelOrigin, CentresAtTheTopOrAtTheBottom) {
    const QRect screen(100, 0, 1000, 800);
    // The screen begins at x = 100, and that offset has to count: 100 + (1000 - 600) / 2 = 300. At
    // the bottom, y is 800 - 300 = 500.
    EXPECT_EQ(edgePanelOrigin(screen, QSize(600, 300), false), QPoint(300, 0));
    EXPECT_EQ(edgePanelOrigin(screen, QSize(600, 300), true), QPoint(300, 500));
    EXPECT_EQ(upperCentreOrigin(screen, QSize(600, 300)), QPoint(300, 100));
}

}  // namespace
}  // namespace tovra
