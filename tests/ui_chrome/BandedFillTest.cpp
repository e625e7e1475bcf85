#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

#include "ui/chrome/BandedFill.h"

namespace tovra {
namespace {

// A fill drawn in bands gives exactly the pixels of the same fill drawn at once: for a
// see-through colour, a rounded shape, a picture under a rounded clip, on a doubled display,
// moved by a fraction and scaled (a hovered card), and under a rotation (drawn at once).
TEST(BandedFill, GivesThePixelsOfOneFill) {
    QImage stripes(236, 150, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < stripes.height(); ++y) {
        for (int x = 0; x < stripes.width(); ++x) stripes.setPixelColor(x, y, QColor((x * 3) % 256, (y * 5) % 256, 120, 200));
    }
    const QPixmap picture = QPixmap::fromImage(stripes);
    const QRectF card(6, 6, 236, 184);
    QPainterPath shape;
    shape.addRoundedRect(card, 10, 10);
    using Fill = std::function<void(QPainter&)>;
    struct Case {
        const char* name;
        Fill fill;
    };
    const Case fills[] = {
        {"see-through colour", [&](QPainter& p) { p.fillRect(card, QColor(0, 0, 0, 46)); }},
        {"rounded shape", [&](QPainter& p) { p.fillPath(shape, QColor(255, 255, 255, 13)); }},
        {"picture under a rounded clip", [&](QPainter& p) {
             p.setClipPath(shape, Qt::IntersectClip);
             p.drawPixmap(card.topLeft(), picture);
         }},
    };
    struct Placement {
        const char* name;
        qreal ratio;
        QTransform transform;
    };
    const Placement placements[] = {
        {"as it is", 1, {}},
        {"doubled display", 2, {}},
        {"moved by a fraction", 1, QTransform::fromTranslate(0.5, 3.25)},
        {"hovered", 1, QTransform::fromTranslate(124, 98).scale(1.01, 1.01).translate(-124, -98)},
        {"rotated", 1, QTransform().rotate(3)},
    };
    for (const Case& c : fills) {
        for (const Placement& at : placements) {
            SCOPED_TRACE(std::string(c.name) + ", " + at.name);
            const auto paint = [&](bool banded) {
                QImage image(QSize(260, 210) * at.ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(at.ratio);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.setTransform(at.transform);
                if (banded) {
                    BandedFill::draw(painter, card, [&] { c.fill(painter); });
                } else {
                    painter.save();
                    c.fill(painter);
                    painter.restore();
                }
                return image;
            };
            EXPECT_EQ(paint(true), paint(false));
        }
    }
}

}  // namespace
}  // namespace tovra
