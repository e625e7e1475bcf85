// A drop shadow painted frame after frame from its kept picture looks as one made afresh.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/chrome/Shadow.h"

namespace tovra {
namespace {

// Sized in device pixels, 320 by 240 at a ratio of 2, while shapes are still given in points.
QImage canvas(qreal ratio) {
    QImage image(QSize(160, 120) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

QPainterPath card(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, 14, 14);
    return path;
}

TEST(DropShadow, KeptPictureMatchesAFreshShadowThroughShapeColourAndRatioChanges) {
    // The second frame repeats the first, so the kept picture can serve again. The next three
    // change only the ratio, the shape or the colour, so forgetting one of them shows up as a
    // stale picture.
    struct Frame {
        const char* what;
        qreal ratio;
        QRectF shape;
        QColor colour;
    } frames[] = {
        {"first", 1, QRectF(30, 20, 90, 60), QColor(0, 0, 0, 100)},
        {"same again", 1, QRectF(30, 20, 90, 60), QColor(0, 0, 0, 100)},
        {"another screen's ratio", 2, QRectF(30, 20, 90, 60), QColor(0, 0, 0, 100)},
        {"a larger card", 2, QRectF(20, 10, 110, 80), QColor(0, 0, 0, 100)},
        {"a darker shadow", 2, QRectF(20, 10, 110, 80), QColor(0, 0, 0, 200)},
        {"back to one", 1, QRectF(30, 20, 90, 60), QColor(0, 0, 0, 100)},
    };
    // One object lives through all the frames; made inside the loop it would have nothing kept to
    // reuse.
    DropShadow kept;
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.what);
        QImage fresh = canvas(frame.ratio);
        QImage cached = canvas(frame.ratio);
        {
            QPainter painter(&fresh);
            paintDropShadow(painter, card(frame.shape), frame.colour, 12, QPointF(0, 6));
        }
        {
            QPainter painter(&cached);
            kept.paint(painter, card(frame.shape), frame.colour, 12, QPointF(0, 6));
        }
        EXPECT_EQ(cached, fresh);
        // Two blank pictures would also be equal, so the fresh one must differ from an empty
        // canvas.
        EXPECT_NE(fresh, canvas(frame.ratio)) << "no shadow was drawn";
    }
}

}  // namespace
}  // namespace tovra
