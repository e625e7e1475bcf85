// A line shaped once draws exactly what QPainter::drawText draws for it.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "ui/chrome/ShapedLine.h"

namespace tovra::test {
namespace {

QFont sized(int pixels) {
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

// Transparent, so the comparison covers the alpha of the glyphs' edges as well as their colour.
QImage canvas() {
    QImage image(320, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST(ShapedLineTest, DrawsWhatDrawTextDraws) {
    // The boxes include one narrower than its text and one 9 high for a 13-pixel font, so text
    // that overflows has to come out as drawText leaves it.
    struct Case {
        const char* name;
        QString text;
        int pixels;
        QRect box;
        int elideTo;  // -1: not cut
    };
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog \u00B7 3 min");
    const Case cases[] = {
        {"fits", QStringLiteral("Firefox"), 11, QRect(10, 6, 200, 14), -1},
        {"taller box", QStringLiteral("Firefox \u00B7 now"), 13, QRect(4, 2, 250, 33), -1},
        {"wider than its box", sentence, 13, QRect(3, 5, 120, 18), -1},
        {"cut to its box", sentence, 13, QRect(3, 5, 120, 18), 120},
        {"non-Latin", QStringLiteral("\u6587\u5B57 \u0645\u0631\u062D\u0628\u0627 \u00E9t\u00E9"), 12, QRect(0, 8, 300, 16), -1},
        {"lower than the line", QStringLiteral("Firefox"), 13, QRect(2, 4, 100, 9), -1},
        {"empty", QString(), 12, QRect(0, 0, 100, 16), -1},
    };
    for (const Case& c : cases) {
        QFont font = sized(c.pixels);
        // The expected text is cut here by the font's metrics, while the line gets the full text
        // and the width and has to reach the same result itself.
        const QString shownText = c.elideTo >= 0 ? QFontMetrics(font).elidedText(c.text, Qt::ElideRight, c.elideTo) : c.text;
        QImage expected = canvas();
        {
            QPainter painter(&expected);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(c.box, Qt::AlignLeft | Qt::AlignVCenter, shownText);
        }
        ShapedLine line;
        line.set(c.text, font, c.elideTo);
        EXPECT_EQ(line.shown(), shownText) << c.name;
        // The advance is that of the text as shown, after any cut, not of the text passed in.
        EXPECT_EQ(line.advance(), QFontMetrics(font).horizontalAdvance(shownText)) << c.name;
        for (int time = 0; time < 2; ++time) {  // the second time from what was shaped the first
            QImage drawn = canvas();
            QPainter painter(&drawn);
            painter.setPen(Qt::white);
            line.draw(painter, c.box);
            // Ended by hand because the painter would otherwise still be active on the image when
            // it is compared.
            painter.end();
            EXPECT_TRUE(drawn == expected) << c.name << ", drawn " << time + 1 << " times";
        }
    }
}

// One line goes through several changes, so anything kept from the call before would show in the
// next check.
TEST(ShapedLineTest, ShapesAgainOnlyWhenItsTextFontOrWidthChanged) {
    ShapedLine line;
    const QFont font = sized(11);
    line.set(QStringLiteral("Terminal"), font);
    EXPECT_EQ(line.shown(), QStringLiteral("Terminal"));
    line.set(QStringLiteral("Terminal"), font, 10);
    EXPECT_NE(line.shown(), QStringLiteral("Terminal")) << "cut to a width it does not fit";
    // Without a width the line is no longer cut: the advance must be that of the whole word in the
    // new font, so both the old cut and the old size have to be gone.
    line.set(QStringLiteral("Terminal"), sized(15));
    EXPECT_EQ(line.advance(), QFontMetrics(sized(15)).horizontalAdvance(QStringLiteral("Terminal")));
    line.set(QStringLiteral("Files"), sized(15));
    EXPECT_EQ(line.shown(), QStringLiteral("Files"));
}

}  // namespace
}  // namespace tovra::test
