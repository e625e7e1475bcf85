#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/clip/CardPictures.h"

namespace tovra {
namespace {

const CardPictures::Look look{{40, 30}, 1, QStringLiteral("5m")};

QPixmap& madeRed(CardPictures& pictures, qint64 id, const CardPictures::Look& at = look) {
    QPixmap& pixmap = pictures.make(id, at);
    pixmap.fill(Qt::red);
    return pixmap;
}

bool transparent(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) return false;
        }
    }
    return true;
}

// A picture serves only the look it was made for; beyond the capacity the one drawn
// longest ago goes, and its pixels, cleared, serve the new card.
TEST(CardPictures, KeepsTheRecentlyDrawnAndHandsOnTheOldestPixelsCleared) {
    CardPictures pictures(2);
    madeRed(pictures, 1);
    const QPixmap& second = madeRed(pictures, 2);
    const qint64 secondPixels = second.cacheKey() >> 32;
    EXPECT_NE(pictures.find(1, look), nullptr);  // 1 is now drawn more recently than 2

    for (const CardPictures::Look& other : {CardPictures::Look{{41, 30}, 1, QStringLiteral("5m")},
                                            CardPictures::Look{{40, 30}, 2, QStringLiteral("5m")},
                                            CardPictures::Look{{40, 30}, 1, QStringLiteral("6m")}}) {
        EXPECT_EQ(pictures.find(1, other), nullptr);
    }

    const QPixmap& third = pictures.make(3, look);
    EXPECT_EQ(third.cacheKey() >> 32, secondPixels);  // the same pixels, not a new allocation
    EXPECT_TRUE(transparent(third));
    EXPECT_EQ(pictures.count(), 2);
    EXPECT_EQ(pictures.find(2, look), nullptr);
    EXPECT_NE(pictures.find(1, look), nullptr);
    EXPECT_NE(pictures.find(3, look), nullptr);

    // A look of another size gets pixels of that size.
    const QPixmap& larger = pictures.make(4, {{60, 50}, 2, QStringLiteral("now")});
    EXPECT_EQ(larger.size(), QSize(120, 100));
    EXPECT_EQ(larger.devicePixelRatio(), 2);
    EXPECT_TRUE(transparent(larger));
}

// Forgotten pictures are never found again and are taken over before any still shown; a
// lock drops every picture with its pixels.
TEST(CardPictures, ForgottenPicturesGoFirstAndClearDropsAll) {
    CardPictures pictures(2);
    madeRed(pictures, 1);
    madeRed(pictures, 2);
    pictures.forget(2);
    EXPECT_EQ(pictures.find(2, look), nullptr);
    madeRed(pictures, 3);
    EXPECT_NE(pictures.find(1, look), nullptr);
    EXPECT_NE(pictures.find(3, look), nullptr);

    pictures.forgetAll();
    EXPECT_EQ(pictures.find(1, look), nullptr);
    EXPECT_EQ(pictures.find(3, look), nullptr);
    EXPECT_TRUE(transparent(pictures.make(1, look)));

    pictures.clear();
    EXPECT_EQ(pictures.count(), 0);
    EXPECT_EQ(pictures.find(1, look), nullptr);
}

}  // namespace
}  // namespace tovra
