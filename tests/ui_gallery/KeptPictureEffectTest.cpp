// The kept picture the gallery's edge fade and entry draw through, and the fade it draws.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/support/qt/PixelDifference.h"
#include "ui/chrome/KeptPictureEffect.h"
#include "ui/gallery/ScrollEdgeFade.h"

namespace tovra {
namespace {

// A check of four colours in cells of 30 by 20 px, so every column of a fade shows, and every
// row where its bands meet.
class Stripes final : public QWidget {
public:
    Stripes() { setFixedSize(900, 150); }
    QColor shift{0, 0, 0};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor colours[] = {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200), QColor(220, 220, 60)};
        for (int x = 0; x < width(); x += 30) {
            for (int y = 0; y < height(); y += 20) {
                const QColor c = colours[(x / 30 + y / 20) % 4];
                painter.fillRect(x, y, 30, 20, QColor(c.red() ^ shift.red(), c.green(), c.blue()));
            }
        }
    }
};

using test::largestDifference;

// The picture an effect draws its widget into is the same memory from frame to frame.
TEST(KeptPictureEffect, KeepsOnePictureFromFrameToFrame) {
    class Recording final : public KeptPictureEffect {
    public:
        using KeptPictureEffect::KeptPictureEffect;
        std::vector<const uchar*> pictures;

    protected:
        void draw(QPainter* painter) override {
            const QImage& picture = sourcePicture(*painter);
            pictures.push_back(picture.constBits());
            painter->drawImage(QPointF(0, 0), picture);
        }
    };
    Stripes widget;
    auto* effect = new Recording(widget);
    widget.setGraphicsEffect(effect);
    const QImage first = widget.grab().toImage();
    widget.shift = QColor(255, 0, 0);
    const QImage second = widget.grab().toImage();
    ASSERT_EQ(effect->pictures.size(), 2u);
    EXPECT_EQ(effect->pictures[0], effect->pictures[1]);
    EXPECT_NE(first.pixel(10, 10), second.pixel(10, 10)) << "each frame draws the widget as it paints now";
    widget.setGraphicsEffect(nullptr);
    EXPECT_EQ(largestDifference(second, widget.grab().toImage()), 0) << "drawn as the widget draws itself";
}

// A strip's content fades out over its first and last 14 pixels and is whole between them, on
// every frame and after the strip is resized: laid over red, green content shows in each
// column by the fade's opacity there.
TEST(ScrollEdgeFade, FadesTheContentAtBothEdgesOnly) {
    class Solid final : public QWidget {
    public:
        QColor colour{0, 255, 0};

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
    };
    QScrollArea strip;
    strip.setFrameShape(QFrame::NoFrame);
    strip.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new Solid;
    content->setFixedSize(900, 40);
    strip.setWidget(content);
    ScrollEdgeFade::apply(strip);
    const auto drawn = [&] {
        QImage picture(strip.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(255, 0, 0));
        strip.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        return picture;
    };
    for (const int width : {300, 200}) {
        strip.resize(width, 40);
        for (const int x : {0, 3, 7, 10, 13, 14, 40, width / 2, width - 15, width - 8, width - 1}) {
            const QColor pixel = drawn().pixelColor(x, 20);
            const double expected = ScrollEdgeFade::opacityAt(x + 0.5, width);
            EXPECT_NEAR(pixel.greenF(), expected, 0.05) << "width " << width << ", x " << x;
            EXPECT_NEAR(pixel.redF(), 1 - expected, 0.05) << "width " << width << ", x " << x;
        }
    }
    content->colour = QColor(0, 0, 255);
    EXPECT_EQ(drawn().pixelColor(100, 20), QColor(0, 0, 255)) << "each frame shows the content as it is now";
}

// Every device pixel of a strip taller than the bands its edges are drawn in shows the content
// there at the fade's opacity for its column, on screens of one, one and a half and two device
// pixels per point.
TEST(ScrollEdgeFade, EveryPixelShowsTheContentAtItsColumnsOpacity) {
    QScrollArea strip;
    strip.setFrameShape(QFrame::NoFrame);
    strip.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip.setWidget(new Stripes);
    strip.resize(300, 150);
    const auto drawn = [&](qreal ratio) {
        QImage picture((QSizeF(strip.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        strip.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        return picture;
    };
    const qreal ratios[] = {1.0, 1.5, 2.0};
    std::vector<QImage> plain;
    for (const qreal ratio : ratios) plain.push_back(drawn(ratio));
    ScrollEdgeFade::apply(strip);
    for (std::size_t i = 0; i < std::size(ratios); ++i) {
        const qreal ratio = ratios[i];
        const QImage faded = drawn(ratio);
        int worst = 0;
        QPoint where;
        for (int y = 0; y < faded.height(); ++y) {
            for (int x = 0; x < faded.width(); ++x) {
                const qreal opacity = ScrollEdgeFade::opacityAt((x + 0.5) / ratio, 300);
                const QRgb want = plain[i].pixel(x, y), got = faded.pixel(x, y);
                const int off = std::max({std::abs(qAlpha(got) - int(std::lround(qAlpha(want) * opacity))),
                                          std::abs(qRed(got) - int(std::lround(qRed(want) * opacity))),
                                          std::abs(qGreen(got) - int(std::lround(qGreen(want) * opacity))),
                                          std::abs(qBlue(got) - int(std::lround(qBlue(want) * opacity)))});
                if (off > worst) worst = off, where = QPoint(x, y);
            }
        }
        EXPECT_LE(worst, 2) << "ratio " << ratio << ", device pixel " << where.x() << "," << where.y();
    }
}

// A window repaints only what changed (a card added, a pill's count): the fade then draws just
// that region, and it comes out as the whole strip drawn at once shows it there, at the edges and
// between them, on a plain screen and on one of one and a half or two device pixels per point.
// The strip is taller than the bands its edges are drawn in, so regions cross where they meet.
TEST(ScrollEdgeFade, DrawsARepaintedRegionAsTheWholeShowsIt) {
    QScrollArea strip;
    strip.setFrameShape(QFrame::NoFrame);
    strip.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new Stripes;
    strip.setWidget(content);
    strip.resize(300, 150);
    ScrollEdgeFade::apply(strip);
    const auto drawn = [&](qreal ratio, const QRegion& region) {
        QImage picture((QSizeF(strip.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(QColor(255, 0, 0));
        strip.render(&picture, region.isEmpty() ? QPoint() : region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        return picture;
    };
    const QRect parts[] = {QRect(0, 0, 300, 150),  QRect(120, 10, 45, 30), QRect(3, 0, 8, 150),
                           QRect(281, 20, 19, 9),   QRect(10, 5, 280, 50),  QRect(13, 0, 3, 60),
                           QRect(0, 40, 300, 60),   QRect(290, 61, 10, 7),  QRect(2, 30, 5, 90)};
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        const QImage whole = drawn(ratio, QRegion());
        for (const QRect& part : parts) {
            const QImage region = drawn(ratio, QRegion(part));
            // The device pixels wholly inside the region: one it cuts through is drawn in part.
            const QRectF exact(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio);
            const QRect pixels(QPoint(int(std::ceil(exact.left())), int(std::ceil(exact.top()))),
                               QPoint(int(std::floor(exact.right())) - 1, int(std::floor(exact.bottom())) - 1));
            EXPECT_EQ(largestDifference(region.copy(pixels), whole.copy(pixels)), 0)
                << "ratio " << ratio << ", region " << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
        }
    }
}

}  // namespace
}  // namespace tovra
