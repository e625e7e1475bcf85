// The image caches of the clip views hold pictures at the size they are drawn and stay within
// their bounds in bytes: the card previews, website icons, application icons and pictures
// made for thumbnails.
#include <gtest/gtest.h>

#include <QTest>
#include <QThreadPool>

#include <algorithm>

#include "controller/Settings.h"
#include "tests/support/TempDir.h"
#include "tests/ui_clip/ClipViewsFixture.h"
#include "tests/ui_clip/LoopbackServer.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/AppIconSource.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/WebsiteIcons.h"

namespace tovra::test {
namespace {

TEST(ClipMediaCoveringTest, KeepsJustWhatFillsTheArea) {
    struct Case {
        QSize picture;
        QSize cover;
        QSize kept;
    };
    const Case cases[] = {
        {{1600, 1200}, {464, 308}, {464, 308}},   // scaled down to cover, the overflow cut
        {{1000, 10000}, {464, 308}, {464, 308}},  // a long page: not 464 × 4640
        {{4000, 300}, {464, 308}, {464, 300}},    // lower than the area: only cut to its width
        {{200, 100}, {464, 308}, {200, 100}},     // small: as it is
        {{800, 600}, {}, {800, 600}},             // no area: as it is
    };
    for (const Case& c : cases) {
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::green);
        EXPECT_EQ(ClipMedia::covering(picture, c.cover).size(), c.kept) << c.picture.width() << "x" << c.picture.height();
    }
}

class CardPreviewMemoryTest : public ClipViewsFixture {};

TEST_F(CardPreviewMemoryTest, PicturesAreKeptAtCardSizeAndWithinTheByteBudget) {
    // Enough large pictures to pass the budget several times over at full size.
    for (int i = 0; i < 40; ++i) {
        copyItems({{{"public.png", toBytes(pngBytes(1600, 1200, QColor(90, 160, 40 + i)))}}});
    }
    std::vector<Clip> pictures;
    for (const Clip& clip : controller->recentClips()) {
        if (clip.kind == ClipKind::image) pictures.push_back(clip);
    }
    ASSERT_GE(pictures.size(), 40u);

    CardPreviewStore store(context, 464);
    int arrived = 0;
    QSize largest;
    QObject::connect(&store, &CardPreviewStore::changed, [&](qint64 id) {
        const auto found = std::find_if(pictures.begin(), pictures.end(), [id](const Clip& c) { return c.id == id; });
        if (found == pictures.end()) return;
        ++arrived;
        const CardPreviewStore::State& state = store.state(*found);
        if (state.image) largest = largest.expandedTo(state.image->size());
    });
    for (const Clip& clip : pictures) store.state(clip);
    ASSERT_TRUE(waitFor([&] { return arrived >= int(pictures.size()); }, 60000));
    EXPECT_TRUE(largest.width() <= store.pictureCover().width() && largest.height() <= store.pictureCover().height())
        << "kept at " << largest.width() << "x" << largest.height();
    EXPECT_EQ(store.pictureCover(), QSize(464, 308));

    // Once the cards are no longer painted, the entries painted longest ago make room.
    const qint64 full = qint64(pictures.size()) * 464 * 308 * 4;
    ASSERT_GT(full, store.byteBudget()) << "the test needs more pictures than the budget holds";
    EXPECT_TRUE(waitFor([&] { return store.pictureBytes() <= store.byteBudget(); }, 5000))
        << store.pictureBytes() << " bytes held, budget " << store.byteBudget();
    EXPECT_LT(store.entryCount(), int(pictures.size()));
    EXPECT_GT(store.entryCount(), 0);
    EXPECT_GT(store.pictureBytes(), 0) << "the newest pictures stay";
}

TEST_F(CardPreviewMemoryTest, TheNewestPaintedCardsStayAndTheOthersLoadAgainWhenPainted) {
    CardPreviewStore store(context, 464);
    const Clip image = clipOf(ClipKind::image);
    ASSERT_TRUE(waitFor([&] { return store.state(image).image.has_value(); }));
    store.clear();
    EXPECT_EQ(store.pictureBytes(), 0);
    EXPECT_FALSE(store.state(image).image.has_value());
    EXPECT_TRUE(waitFor([&] { return store.state(image).image.has_value(); })) << "a dropped entry loads again";
}

// Icons from the network decode to whatever size the file claims: kept at the size drawn.
class WebsiteIconMemoryTest : public ::testing::Test {
protected:
    WebsiteIconMemoryTest() { settings.setWebsiteIconsEnabled(true); }

    TempDir dir;
    Settings settings{QString::fromStdString((dir / "Tovra.conf").string())};
    LoopbackServer server;
    LoopbackNetworkAccess network{server.port()};
    QThreadPool pool;
    WebsiteIcons icons{network, settings, pool};
};

TEST_F(WebsiteIconMemoryTest, AHugeIconIsKeptSmall) {
    const QByteArray huge = pngBytes(2048, 2048, Qt::blue);  // a few kilobytes on the wire, 16 MB decoded
    ASSERT_LT(huge.size(), WebsiteIcons::maxBytes);
    server.respond([huge](QTcpSocket& socket, const QByteArray&) { LoopbackServer::answer(socket, 200, huge); });
    QFuture<std::optional<QImage>> answer = icons.image(QStringLiteral("https://test.example/page"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 15000));
    const std::optional<QImage> icon = answer.result();
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->size(), QSize(WebsiteIcons::iconPixels, WebsiteIcons::iconPixels));
    EXPECT_LE(icons.cachedBytes(), qint64(WebsiteIcons::iconPixels) * WebsiteIcons::iconPixels * 4);
}

// An icon source that answers every application with a large picture.
class LargeIcons final : public AppIconSource {
public:
    std::optional<QImage> lookup(const std::optional<QString>&, const std::optional<QString>&, int) const override {
        QImage image(1024, 1024, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }
};

TEST(AppIconMemoryTest, IconsAreKeptAtTheirSideAndTheCacheStaysWithinItsBytes) {
    LargeIcons source;
    QThreadPool pool;
    AppIconCache cache(source, pool);
    int found = 0;
    QObject::connect(&cache, &AppIconCache::iconFound, [&] { ++found; });
    const int apps = AppIconCache::countLimit + 20;
    for (int i = 0; i < apps; ++i) cache.icon(QStringLiteral("org.example.app%1").arg(i), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return found == apps; }, 30000));
    const std::optional<QImage> icon = cache.icon(QStringLiteral("org.example.app%1").arg(apps - 1), std::nullopt);
    ASSERT_TRUE(icon.has_value());
    EXPECT_LE(std::max(icon->width(), icon->height()), AppIconCache::iconPixels);
    EXPECT_LE(cache.cachedBytes(), AppIconCache::cacheBytes);
}

}  // namespace
}  // namespace tovra::test
