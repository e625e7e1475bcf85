#include "tests/ui_clip/ClipViewsFixture.h"
#include "ui/clip/ClipThumbnail.h"

namespace tovra::test {
namespace {

using ClipThumbnailTest = ClipViewsFixture;

TEST_F(ClipThumbnailTest, PictureKindsLoadTheirPictureAndALockClearsIt) {
    ClipThumbnail thumbnail(context, clipOf(ClipKind::image), 36);
    ASSERT_TRUE(waitFor([&] { return thumbnail.loader().image().has_value(); }));
    EXPECT_EQ(thumbnail.loader().image()->size(), QSize(64, 40)) << "a stored picture comes back at its own size";
    controller->lock();
    EXPECT_FALSE(thumbnail.loader().image().has_value());
}

TEST_F(ClipThumbnailTest, FileClipShowsTheDesktopsCachedThumbnailScaledToTheThumbnail) {
    ClipThumbnail thumbnail(context, clipOf(ClipKind::file), 16);
    ASSERT_TRUE(waitFor([&] { return thumbnail.loader().image().has_value(); }));
    EXPECT_EQ(thumbnail.loader().image()->size(), QSize(32, 24));
}

TEST_F(ClipThumbnailTest, ColourClipShowsItsSwatch) {
    ClipThumbnail thumbnail(context, clipOf(ClipKind::color), 36);
    ASSERT_TRUE(waitFor([&] { return thumbnail.loader().swatch().has_value(); }));
    EXPECT_EQ(thumbnail.loader().swatch()->name(), QStringLiteral("#999999"));
}

TEST_F(ClipThumbnailTest, ReusedForAnotherClipStartsEmptyAndDropsTheOldResult) {
    ClipThumbnail thumbnail(context, clipOf(ClipKind::image), 36);
    thumbnail.setClip(clipOf(ClipKind::text));
    EXPECT_EQ(thumbnail.loader().key(), QStringLiteral("%1-false").arg(clipOf(ClipKind::text).id));
    QTest::qWait(300);  // the image load finishes meanwhile and must not land
    EXPECT_FALSE(thumbnail.loader().image().has_value());
}

TEST_F(ClipThumbnailTest, SecretLinkMakesNoRequestEvenWithIconsOn) {
    h.settings.setWebsiteIconsEnabled(true);
    const Clip secret = secretLink();
    ASSERT_NE(secret.id, 0);
    ClipThumbnail thumbnail(context, secret, 36);
    QTest::qWait(300);
    EXPECT_EQ(server.connections, 0);
    EXPECT_FALSE(thumbnail.loader().image().has_value());
}

TEST_F(ClipThumbnailTest, WebsiteIconFollowsTheSetting) {
    server.respond([](QTcpSocket& s, const QByteArray&) { LoopbackServer::answer(s, 200, pngBytes(16, 16, Qt::red)); });
    ClipThumbnail thumbnail(context, linkClip("https://test.example/article"), 36);
    QTest::qWait(100);
    EXPECT_EQ(server.connections, 0) << "icons are off until the user turns them on";
    h.settings.setWebsiteIconsEnabled(true);
    ASSERT_TRUE(waitFor([&] { return thumbnail.loader().image().has_value(); }));
    h.settings.setWebsiteIconsEnabled(false);
    EXPECT_FALSE(thumbnail.loader().image().has_value());
}

}  // namespace
}  // namespace tovra::test
