#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/qt/PixelDifference.h"
#include "ui/chrome/LayeredScrollBar.h"
#include "ui/chrome/PixelCopy.h"

namespace tovra {
namespace {

QImage shot(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The pixels where two pictures of one size differ, and by how much at most, as text.
std::string difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int pixels = 0;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (p == q) continue;
            ++pixels;
            most = std::max(most, test::channelDifference(p, q));
        }
    }
    return pixels == 0 ? "" : std::to_string(pixels) + " pixels differ, by up to " + std::to_string(most);
}

struct BarCase {
    const char* name;
    Qt::Orientation orientation;
    QSize size;
    int maximum;
    int pageStep;
    std::vector<int> values;  // shown one after the other, so the cached layers serve the later ones
    bool enabled = true;
};

// The cached layers give exactly what the style draws, wherever the slider stands, at the
// ends (where a style may draw its arrows otherwise), for a slider as long as the track and
// while a part of the bar is pressed.
TEST(LayeredScrollBar, LooksExactlyAsTheStyleDrawsIt) {
    const BarCase cases[] = {
        {"long list", Qt::Vertical, {14, 680}, 265000, 680, {0, 72, 144, 131000, 264928, 265000}},
        {"short list", Qt::Vertical, {14, 400}, 300, 400, {0, 150, 300}},
        {"nothing to scroll", Qt::Vertical, {14, 400}, 0, 400, {0}},
        {"horizontal", Qt::Horizontal, {500, 14}, 2000, 500, {0, 999, 2000}},
        {"disabled", Qt::Vertical, {14, 300}, 1000, 300, {0, 500}, false},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        QScrollBar plain(c.orientation);
        QScrollBar layered(c.orientation);
        LayeredScrollBar::install(layered);
        for (QScrollBar* bar : {&plain, &layered}) {
            bar->resize(c.size);
            bar->setRange(0, c.maximum);
            bar->setPageStep(c.pageStep);
            bar->setEnabled(c.enabled);
        }
        for (int value : c.values) {
            SCOPED_TRACE(value);
            plain.setValue(value);
            layered.setValue(value);
            EXPECT_EQ(difference(shot(layered), shot(plain)), "");
        }
        // Pressed on its last arrow, then on its track: the style draws them sunken.
        if (!c.enabled) continue;
        for (const QPoint at : {QPoint(c.size.width() - 4, c.size.height() - 4), QPoint(c.size.width() / 2, c.size.height() / 2)}) {
            SCOPED_TRACE(at.x() + at.y());
            for (QScrollBar* bar : {&plain, &layered}) QTest::mousePress(bar, Qt::LeftButton, {}, at);
            EXPECT_EQ(difference(shot(layered), shot(plain)), "");
            for (QScrollBar* bar : {&plain, &layered}) QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
        }
    }
}

// Bars of panels built anew, each with a palette of its own that holds the application's
// colours (as a panel that tints its own has), are drawn with one palette, so the style's
// cached arrows serve them all; a palette of other colours keeps its own.
TEST(LayeredScrollBar, BarsOfPanelsBuiltAnewAreDrawnWithOnePalette) {
    // Made colour by colour, as the theme makes the program's palette and each panel's.
    const auto made = [](const std::optional<QColor>& highlight) {
        QPalette palette;
        const QPalette application = QApplication::palette();
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto g = QPalette::ColorGroup(group);
                const auto r = QPalette::ColorRole(role);
                palette.setBrush(g, r, r == QPalette::Highlight && highlight ? QBrush(*highlight) : application.brush(g, r));
            }
        }
        return palette;
    };
    const QPalette before = QApplication::palette();
    QApplication::setPalette(made(std::nullopt));
    const auto barPalette = [&](const std::optional<QColor>& highlight) {
        QWidget panel;
        panel.setPalette(made(highlight));
        QScrollBar bar(Qt::Vertical, &panel);
        return bar.palette();
    };
    const QPalette first = barPalette(std::nullopt);
    const QPalette second = barPalette(std::nullopt);
    const QPalette other = barPalette(QColor(1, 2, 3));
    QApplication::setPalette(before);

    ASSERT_NE(first.cacheKey(), second.cacheKey()) << "each panel's bar has a palette of its own";
    EXPECT_EQ(LayeredScrollBar::sharedPalette(first).cacheKey(), LayeredScrollBar::sharedPalette(second).cacheKey());
    EXPECT_EQ(LayeredScrollBar::sharedPalette(other).cacheKey(), other.cacheKey());
    EXPECT_EQ(LayeredScrollBar::sharedPalette(other).color(QPalette::Highlight), QColor(1, 2, 3));
}

// A copy that lands pixel for pixel is the same as Qt's own drawing of the picture, at any
// device pixel ratio, and the painter's hints stay as they were.
TEST(PixelCopy, CopiesThePictureAsDrawnAndKeepsTheHints) {
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage picture(QSize(40, 30) * ratio, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) picture.setPixelColor(x, y, QColor(x * 5 % 256, y * 7 % 256, 90, 40 + x % 200));
        }
        const QPixmap pixmap = [&] {
            QPixmap made = QPixmap::fromImage(picture);
            made.setDevicePixelRatio(ratio);
            return made;
        }();
        const auto canvas = [&] {
            QImage image(QSize(80, 60) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(QColor(20, 30, 40));
            return image;
        };
        QImage expected = canvas();
        {
            QPainter painter(&expected);
            painter.drawPixmap(QPointF(7, 9), pixmap);
            painter.drawPixmap(QRectF(30, 20, 10, 8), pixmap, QRectF(QPointF(5, 4) * ratio, QSizeF(10, 8) * ratio));
        }
        QImage copied = canvas();
        {
            QPainter painter(&copied);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            PixelCopy::draw(painter, QPointF(7, 9), pixmap);
            PixelCopy::draw(painter, QPointF(30, 20), pixmap, QRectF(5, 4, 10, 8));
            EXPECT_TRUE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
        }
        EXPECT_EQ(copied, expected);
    }
}

}  // namespace
}  // namespace tovra
