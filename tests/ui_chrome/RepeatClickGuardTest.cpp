#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>

#include "ui/chrome/RepeatClickGuard.h"

namespace tovra {
namespace {

// One gesture, one action: the clicks of a double or triple click after an action are turned
// away, and paste and copy with them; a click elsewhere, or after the interval, acts.
TEST(RepeatClickGuard, TheClicksOfOneGestureActOnce) {
    QStyleHints& hints = *QGuiApplication::styleHints();
    const int interval = hints.mouseDoubleClickInterval();
    hints.setMouseDoubleClickInterval(60000);
    RepeatClickGuard guard;
    int moved = 0, pasted = 0;
    auto move = guard.acting([&] { ++moved; });
    auto paste = guard.unlessRepeating([&](int times) { pasted += times; });
    paste(1);
    EXPECT_EQ(pasted, 1) << "nothing to repeat yet";
    const QPoint at = QCursor::pos();
    move();
    move();
    move();
    paste(1);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(pasted, 1);
    // A click on another control, away from the last one, is a gesture of its own.
    QCursor::setPos(at + QPoint(hints.mouseDoubleClickDistance() + 40, 0));
    ASSERT_NE(QCursor::pos(), at);
    paste(1);
    move();
    move();
    EXPECT_EQ(pasted, 2);
    EXPECT_EQ(moved, 2);

    hints.setMouseDoubleClickInterval(0);
    move();
    paste(1);
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(pasted, 3);
    hints.setMouseDoubleClickInterval(interval);
}

}  // namespace
}  // namespace tovra
