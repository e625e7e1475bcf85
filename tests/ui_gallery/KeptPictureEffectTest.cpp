// The kept picture the gallery's edge fade and entry draw through, and the fade it draws.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>

#include <cstdlib>
#include <vector>

#include "ui/chrome/KeptPictureEffect.h"
#include "ui/gallery/ScrollEdgeFade.h"

namespace tovra {
namespace {

// Vertical stripes of four colours, 30 px each, so every column of a fade shows.
class Stripes final : public QWidget {
public:
    Stripes() { setFixedSize(900, 60); }
    QColor shift{0, 0, 0};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor colours[] = {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200), QColor(220, 220, 60)};
        for (int x = 0; x < width(); x += 30) {
            const QColor c = colours[(x / 30) % 4];
            painter.fillRect(x, 0, 30, height(), QColor(c.red() ^ shift.red(), c.green(), c.blue()));
        }
    }
};


int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24}) largest = std::max(largest, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
        }
    }
    return largest;
}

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

// A window repaints only what changed (a card added, a pill's count): the fade then draws just
// that region, and it comes out as the whole strip drawn at once shows it there, at the edges and
// between them, on a plain screen and on one of two device pixels per point.
TEST(ScrollEdgeFade, DrawsARepaintedRegionAsTheWholeShowsIt) {
    QScrollArea strip;
    strip.setFrameShape(QFrame::NoFrame);
    strip.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new Stripes;
    strip.setWidget(content);
    strip.resize(300, 60);
    ScrollEdgeFade::apply(strip);
    const auto drawn = [&](qreal ratio, const QRegion& region) {
        QImage picture((QSizeF(strip.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(QColor(255, 0, 0));
        strip.render(&picture, region.isEmpty() ? QPoint() : region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        return picture;
    };
    const QRect parts[] = {QRect(0, 0, 300, 60),   QRect(120, 10, 45, 30), QRect(3, 0, 8, 60),
                           QRect(281, 20, 19, 9),   QRect(10, 5, 280, 50),  QRect(13, 0, 3, 60)};
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage whole = drawn(ratio, QRegion());
        for (const QRect& part : parts) {
            const QImage region = drawn(ratio, QRegion(part));
            const QRect pixels(part.topLeft() * ratio, part.size() * ratio);
            EXPECT_EQ(largestDifference(region.copy(pixels), whole.copy(pixels)), 0)
                << "ratio " << ratio << ", region " << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
        }
    }
}

}  // namespace
}  // namespace tovra
