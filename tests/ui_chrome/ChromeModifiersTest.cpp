/*
 * Checks the small visual pieces of the chrome: row highlights, the pressed look of buttons, the
 * brand mark and the machined circle. Fixed looks and geometry are compared as values, painted
 * results by sampling pixels of an image, and animations by polling with a deadline. A fake
 * preferences object switches Reduce Motion, under which changes land at once and can be checked
 * without waiting.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "tests/support/qt/WaitUntil.h"
#include "ui/chrome/BrandMark.h"
#include "ui/chrome/MachinedCircle.h"
#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/RowHighlight.h"
#include "ui/chrome/Theme.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

// The cast fits the float parameter that setAlphaF has in Qt 6.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// Hovering changes nothing on a selected row: the last two rows of the table expect the same look.
TEST(RowHighlightTest, SelectionWinsOverHover) {
    const QColor clear(0, 0, 0, 0);
    struct Row {
        bool selected, hovering;
        QColor fill, border;
    };
    const Row table[] = {
        {false, false, clear, clear},
        {false, true, withAlpha(Qt::white, 0.06), clear},
        {true, false, withAlpha(Theme::accent(), 0.16), withAlpha(Theme::accent(), 0.45)},
        {true, true, withAlpha(Theme::accent(), 0.16), withAlpha(Theme::accent(), 0.45)},
    };
    for (const auto& row : table) {
        const RowHighlight::Look look = RowHighlight::look(row.selected, row.hovering);
        // Comparing rgba() looks at eight bits per channel, so finer differences in the stored
        // colour do not count.
        EXPECT_EQ(look.fill.rgba(), row.fill.rgba()) << row.selected << row.hovering;
        EXPECT_EQ(look.border.rgba(), row.border.rgba()) << row.selected << row.hovering;
    }
    EXPECT_EQ(RowHighlight::cornerRadius, 9);
    EXPECT_EQ(RowHighlight::borderWidth, 1);
}

TEST(RowHighlightTest, StateAnimatesWithTheSnappySpringAndSnapsUnderReduceMotion) {
    FakeAccessibilityPreferences preferences;
    RowHighlight::State state(preferences);
    state.setHovering(true);
    // Mid-animation the fill lies between clear and the hover fill, never darker than clear.
    ASSERT_TRUE(test::waitUntil([&] { return state.current().fill.alpha() > 0; }, 2000ms));
    // Waits for the animation to settle exactly on its target, so the comparison below needs no
    // tolerance.
    ASSERT_TRUE(test::waitUntil([&] { return state.current() == state.target(); }, 2000ms));
    EXPECT_EQ(state.current().fill.rgba(), RowHighlight::look(false, true).fill.rgba());

    preferences.setReduceMotion(true);
    // Created after the preference changes, so it counts only what setSelected emits: a single
    // signal, where an animation would need several steps.
    QSignalSpy changed(&state, &RowHighlight::State::changed);
    state.setSelected(true);
    EXPECT_EQ(state.current(), RowHighlight::look(true, true));
    EXPECT_EQ(changed.count(), 1);
}

TEST(RowHighlightTest, PaintsTheWholeRowWithItsBorderInside) {
    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that it has finished with the image before pixels
        // are read.
        QPainter painter(&image);
        RowHighlight::paint(painter, QRectF(0, 0, 100, 40), RowHighlight::look(true, false));
    }
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);            // rounded corner
    // A border alpha of 0.45 is about 115 of 255, while the fill alone gives about 41, so a value
    // above 100 shows that the border is there.
    EXPECT_GT(qAlpha(image.pixel(50, 0)), 100);         // the border's row
    // 0.16 of 255 is 40.8; the tolerance of 2 allows for rounding in blending.
    EXPECT_NEAR(qAlpha(image.pixel(50, 20)), 41, 2);    // 0.16 accent fill
}

TEST(PressableButtonStyleTest, PressShrinksAndDimsThenSpringsBack) {
    EXPECT_EQ(PressableButtonStyle::look(true), (PressableButtonStyle::Look{0.975, 0.85}));
    EXPECT_EQ(PressableButtonStyle::look(false), (PressableButtonStyle::Look{1, 1}));

    FakeAccessibilityPreferences preferences;
    // Makes press and release take full effect within the mouse event, so the look and the grabbed
    // picture can be compared straight away.
    preferences.setReduceMotion(true);
    QPushButton button("Paste");
    button.resize(120, 32);
    PressableButtonStyle* style = PressableButtonStyle::attach(button, preferences);
    button.show();
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(style->current(), PressableButtonStyle::look(true));
    const QImage pressed = button.grab().toImage();
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(style->current(), PressableButtonStyle::look(false));
    const QImage released = button.grab().toImage();
    EXPECT_NE(pressed, released);  // drawn scaled and dimmed while held

    preferences.setReduceMotion(false);
    QTest::mousePress(&button, Qt::LeftButton);
    // Read before any wait, while the spring cannot have arrived yet; the wait below then lets it
    // run.
    EXPECT_LT(style->pressAmount(), 1.0);  // springs towards pressed
    ASSERT_TRUE(test::waitUntil([&] { return style->pressAmount() > 0.99; }, 2000ms));
    QTest::mouseRelease(&button, Qt::LeftButton);
}

// Everything but the opacity is proportional to the size: the corner is 24%, the shadow radius 10%
// and the offset 4%. A size of 20 therefore gives 4.8, 2 and 0.8.
TEST(BrandMarkTest, GeometryScalesWithSize) {
    struct Row {
        qreal size, corner, shadow, offset;
    };
    for (const Row& row : {Row{100, 24, 10, 4}, Row{20, 4.8, 2, 0.8}}) {
        const BrandMark::Geometry g = BrandMark::geometry(row.size);
        EXPECT_DOUBLE_EQ(g.cornerRadius, row.corner);
        EXPECT_DOUBLE_EQ(g.shadowRadius, row.shadow);
        EXPECT_DOUBLE_EQ(g.shadowOffset.x(), 0);
        EXPECT_DOUBLE_EQ(g.shadowOffset.y(), row.offset);
        EXPECT_DOUBLE_EQ(g.shadowOpacity, 0.25);
    }
}

TEST(BrandMarkTest, ArtworkFillsItsRoundedSquare) {
    const QImage art = BrandMark::pixmap(100).toImage();
    // Stops the test on a wrong size, because the pixel reads below need these coordinates to
    // exist.
    ASSERT_EQ(art.size(), QSize(100, 100));
    EXPECT_EQ(qAlpha(art.pixel(0, 0)), 0);     // outside the 24-pixel corner
    EXPECT_EQ(qAlpha(art.pixel(50, 2)), 255);  // the artwork reaches the edges
    EXPECT_EQ(qAlpha(art.pixel(50, 50)), 255);

    BrandMark mark(20);
    mark.resize(mark.sizeHint());
    const QImage picture = mark.grab().toImage();
    // Ten pixels in is the middle of the 20-pixel mark, clear of its rounded corners. The bottom
    // of a QRectF is the true edge, so one more pixel down lies outside the mark, where only the
    // shadow can paint.
    const QPoint below = mark.markRect().bottomLeft().toPoint() + QPoint(10, 1);
    EXPECT_GT(qAlpha(picture.pixel(below)), 0);  // the shadow shows under the mark
}

// On opaque black, the grey value of a pixel directly shows how much light the drawing added.
TEST(MachinedCircleTest, DrawsAFaintDiscWithABrighterRim) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        MachinedCircle::paint(painter, QPointF(20, 20), 30);
    }
    const int centre = qGray(image.pixel(20, 20));
    // A circle 30 across, centred at (20, 20), has its top edge at y = 5.
    const int rimTop = qGray(image.pixel(20, 5));
    EXPECT_GT(centre, 0);
    EXPECT_LT(centre, 40);
    EXPECT_GT(rimTop, centre);
    // This corner lies about 27 pixels from the centre, well beyond the radius of 15, so it must
    // stay black.
    EXPECT_EQ(qGray(image.pixel(1, 1)), 0);
}

}  // namespace
}  // namespace tovra
