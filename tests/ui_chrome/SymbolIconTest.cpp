/*
 * Checks the symbol table and the pixmaps drawn from it. Each known name is followed from lookup
 * to drawing: where it has an SVG resource the file must exist and parse, and with or without one
 * the pixmap must have the asked size and carry the tint. tintedPixels() serves as the common
 * measure, giving the number of visible pixels while it checks their colour. Other cases cover
 * names produced elsewhere in the program, unknown names and high-density output.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSvgRenderer>

#include "controller/ToastCenter.h"
#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/SymbolIcon.h"

namespace tovra {
namespace {

// Counts the pixels that are drawn and checks that all of them carry the tint.
int tintedPixels(const QPixmap& pixmap, const QColor& tint) {
    // This format is not premultiplied, so a partly transparent pixel still reports the tint
    // itself, not the tint darkened by its alpha.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0) continue;
            ++drawn;
            // Fainter edge pixels count as drawn but their colour is not compared: at low alpha,
            // rounding to eight bits can shift a channel by more than 2.
            if (pixel.alpha() > 200) {
                EXPECT_NEAR(pixel.red(), tint.red(), 2);
                EXPECT_NEAR(pixel.green(), tint.green(), 2);
                EXPECT_NEAR(pixel.blue(), tint.blue(), 2);
            }
        }
    }
    return drawn;
}

TEST(SymbolIconTest, EveryKnownNameResolvesToAValidSvgOrItsOwnDrawing) {
    ASSERT_GT(SymbolIcon::knownNames().size(), 50);
    const QColor tint(217, 246, 157);
    for (const QString& name : SymbolIcon::knownNames()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(SymbolIcon::contains(name));
        if (const auto resource = SymbolIcon::svgResource(name)) {
            ASSERT_TRUE(QFile::exists(*resource)) << resource->toStdString();
            QSvgRenderer renderer(*resource);
            EXPECT_TRUE(renderer.isValid());
        }
        // Runs for names without an SVG too, so a symbol drawn by code must meet the same size and
        // tint checks.
        const QPixmap pixmap = SymbolIcon::pixmap(name, 24, tint);
        EXPECT_EQ(pixmap.size(), QSize(24, 24));
        EXPECT_GT(tintedPixels(pixmap, tint), 20);
    }
}

TEST(SymbolIconTest, NamesTheCodeProducesAreKnown) {
    QStringList produced;
    // Going through the list of kinds means that a kind added there fails here until its symbol is
    // known.
    for (const ClipKind kind : ClipKinds::allCases) produced << symbolName(kind);
    produced << ToastSymbol::success << ToastSymbol::failure << ToastSymbol::pasteHint << QStringLiteral("app.dashed")
             << QStringLiteral("star.slash") << QStringLiteral("star.fill") << QStringLiteral("doc.on.clipboard");
    for (const QString& name : produced) {
        EXPECT_TRUE(SymbolIcon::knownNames().contains(name)) << name.toStdString();
    }
}

TEST(SymbolIconTest, DrawnSymbolsHaveNoSvgAndUnknownNamesDrawNothing) {
    EXPECT_FALSE(SymbolIcon::svgResource(QStringLiteral("star.slash")));
    EXPECT_FALSE(SymbolIcon::svgResource(QStringLiteral("app.dashed")));
    EXPECT_FALSE(SymbolIcon::contains(QStringLiteral("no.such.symbol")));
    // An unknown name still yields a pixmap of the asked size, fully transparent, so a layout
    // keeps its space.
    const QPixmap blank = SymbolIcon::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::white);
    EXPECT_EQ(blank.size(), QSize(16, 16));
    EXPECT_EQ(tintedPixels(blank, Qt::white), 0);
}

// The raised hand is our own drawing: across its upper part a row crosses the separate fingers.
TEST(SymbolIconTest, TheRaisedHandShowsFingers) {
    for (const char* name : {"hand.raised", "hand.raised.fill"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SymbolIcon::svgResource(QString::fromLatin1(name)));
        const QImage image = SymbolIcon::pixmap(QString::fromLatin1(name), 64, Qt::white).toImage();
        // 64 * 5 / 16 is row 20, a little under a third of the way down.
        const int row = 64 * 5 / 16;
        int runs = 0;
        bool inside = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool on = qAlpha(image.pixel(x, row)) > 128;
            // A run starts where an opaque pixel follows a clear one: off, on, on, off, on gives
            // two runs.
            if (on && !inside) ++runs;
            inside = on;
        }
        EXPECT_GE(runs, 4);
    }
}

TEST(SymbolIconTest, HighDensityPixmapsHaveMorePixelsAndTheSameLogicalSize) {
    const QPixmap sharp = SymbolIcon::pixmap(QStringLiteral("star.fill"), 16, Qt::white, 2.0);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(16, 16));
    const QPixmap red = SymbolIcon::pixmap(QStringLiteral("star.fill"), 16, Qt::red);
    EXPECT_GT(tintedPixels(red, Qt::red), 50);  // a different tint is not served from the cache
}

}  // namespace
}  // namespace tovra
