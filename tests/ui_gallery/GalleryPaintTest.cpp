/*
 * Draws the same rounded rectangle by plain QPainter calls and through GalleryPaint::roundedRect,
 * each time on a fresh image, and compares the pictures. Three fills meet six placements, 18 pairs
 * in all. The plain drawing is the yardstick: the first one through GalleryPaint may differ from
 * it slightly, and the second must equal the first.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <string>

#include "tests/support/qt/PixelDifference.h"
#include "ui/gallery/GalleryWidgets.h"

namespace tovra {
namespace {

// A pill or a field drawn by GalleryPaint looks as the same shape drawn straight, wherever it
// falls within a pixel, on a plain and a doubled display, pressed or not, and again from its
// kept picture; over a backdrop, so blending counts too.
TEST(GalleryPaintTest, ARoundedRectLooksAsTheShapeDrawnStraight) {
    struct Fill {
        const char* name;
        QBrush brush;
        QColor outline;
    };
    const Fill fills[] = {
        {"see-through with an outline", GalleryPaint::white(0.06), GalleryPaint::white(0.08)},
        {"solid without an outline", QBrush(Qt::white), Qt::transparent},
        {"a gradient", QBrush(GalleryPaint::accentGradient(QRectF(0, 0, 90, 28))), GalleryPaint::white(0.1)},
    };
    struct Placement {
        const char* name;
        qreal ratio;
        QPointF at;
        qreal scale;
    };
    // 4.5 is half a pixel in at ratio 1 but 4.5 × 2 = 9, a whole pixel, when doubled; 4.25 lands
    // on 8.5 there.
    const Placement placements[] = {
        {"on whole pixels", 1, {4, 6}, 1},     {"on half pixels", 1, {4.5, 6.5}, 1},
        {"a quarter in", 1, {4.25, 6.75}, 1},  {"on a doubled display", 2, {4.5, 6.5}, 1},
        {"a quarter in, doubled", 2, {4.25, 6.75}, 1}, {"pressed", 1, {4.5, 6.5}, 0.97},
    };
    for (const Fill& fill : fills) {
        for (const Placement& placement : placements) {
            SCOPED_TRACE(std::string(fill.name) + ", " + placement.name);
            const QRectF rect(placement.at, QSizeF(90, 28));
            const auto paint = [&](bool straight) {
                QImage image(QSize(110, 44) * placement.ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(placement.ratio);
                image.fill(QColor(30, 40, 60, 180));
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                // Scaling between the two translations keeps the centre still: at 0.97 the width
                // is 87.3, so the left edge moves from 4.5 to 49.5 - 43.65 = 5.85.
                painter.translate(rect.center());
                painter.scale(placement.scale, placement.scale);
                painter.translate(-rect.center());
                if (straight) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(fill.brush);
                    painter.drawRoundedRect(rect, 14, 14);
                    if (fill.outline.alpha() > 0) {
                        painter.setPen(QPen(fill.outline, 1));
                        painter.setBrush(Qt::NoBrush);
                        // A pen 1 wide covers half a unit on both sides of its path, so the path
                        // goes in by 0.5 and the radius drops with it; the outline then ends at
                        // the rectangle's edge.
                        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
                    }
                } else {
                    GalleryPaint::roundedRect(painter, rect, 14, fill.brush, fill.outline);
                }
                return image;
            };
            const QImage straight = paint(true), first = paint(false), again = paint(false);
            EXPECT_LE(test::largestDifference(straight, first), 2);
            EXPECT_EQ(first, again);
            // The shape is there: its middle differs from the backdrop.
            const QPoint middle = (rect.center() * placement.ratio).toPoint();
            // Two blank pictures would pass both comparisons above. pixel() counts device pixels,
            // hence the ratio in the point.
            EXPECT_NE(first.pixel(middle), QColor(30, 40, 60, 180).rgba());
        }
    }
}

}  // namespace
}  // namespace tovra
