// A row that only scrolls sideways takes the plain vertical wheel, and leaves it to the page
// when it has nothing to scroll.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/chrome/SidewaysWheel.h"

namespace tovra {
namespace {

// Turns the wheel over the row, as the pointer's turn reaches its viewport; whether the row
// took it (a turn it leaves goes on to the widgets that hold the row).
bool turn(QScrollArea& row, QPoint pixels, QPoint angle) {
    const QPointF at(5, 5);
    QWheelEvent wheel(at, row.viewport()->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(row.viewport(), &wheel);
    return wheel.isAccepted();
}

// A sideways row of `contentWidth` inside a page that scrolls vertically.
struct Page {
    explicit Page(int contentWidth) {
        page.resize(300, 200);
        auto* column = new QWidget;
        column->setFixedSize(300, 600);
        row = new QScrollArea(column);
        row->setGeometry(0, 0, 300, 80);
        row->setFrameShape(QFrame::NoFrame);
        row->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        content->setFixedSize(contentWidth, 80);
        row->setWidget(content);
        SidewaysWheel::apply(*row);
        page.setWidget(column);
        page.show();
    }
    int along() const { return row->horizontalScrollBar()->value(); }

    QScrollArea page;
    QScrollArea* row = nullptr;
};

TEST(SidewaysWheelTest, AVerticalTurnScrollsTheRowAlongItsLength) {
    const struct {
        const char* name;
        int startAt;
        QPoint pixels;
        QPoint angle;
        int along;
    } cases[] = {
        {"a notch down moves 60 towards the end", 0, {}, {0, -120}, 60},
        {"a notch up moves back", 100, {}, {0, 120}, 40},
        {"a notch up at the start stays there", 0, {}, {0, 120}, 0},
        {"a sideways wheel moves it too", 0, {}, {-120, 0}, 60},
        {"a touchpad's pixels count as they are", 0, {0, -25}, {0, -200}, 25},
        {"the stronger axis counts", 0, {}, {30, -120}, 60},
        {"past the end it stops at the end", 0, {}, {0, -12000}, 1000 - 300},
    };
    for (const auto& c : cases) {
        Page page(1000);
        page.row->horizontalScrollBar()->setValue(c.startAt);
        EXPECT_TRUE(turn(*page.row, c.pixels, c.angle)) << c.name << ": the page stays";
        EXPECT_EQ(page.along(), c.along) << c.name;
    }
}

TEST(SidewaysWheelTest, ARowWithNothingToScrollLeavesTheTurnToThePage) {
    Page page(200);
    EXPECT_FALSE(turn(*page.row, {}, {0, -120}));
    EXPECT_EQ(page.along(), 0);
}

}  // namespace
}  // namespace tovra
