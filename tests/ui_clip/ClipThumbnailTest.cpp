#include <algorithm>
#include <memory>
#include <vector>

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

// A list scrolled past many pictures asks for each on the way; those no longer wanted by the
// time their turn comes are neither read nor decoded and come to nothing, and the one still
// wanted arrives.
TEST_F(ClipThumbnailTest, PicturesNoLongerWantedComeToNothingAndTheWantedOneArrives) {
    const Clip image = clipOf(ClipKind::image);
    constexpr int asked = 40;
    static_assert(asked > ClipMedia::picturesAtOnce);
    std::vector<std::shared_ptr<const int>> wanted;
    std::vector<QFuture<ClipMedia::Picture>> answers;
    for (int i = 0; i < asked; ++i) {
        wanted.push_back(std::make_shared<const int>(i));
        answers.push_back(media.picture(image, 36, QSize(72, 72), std::weak_ptr<const void>(wanted.back())));
    }
    const std::shared_ptr<const int> stillWanted = wanted.back();
    wanted.clear();
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(answers.begin(), answers.end(), [](const auto& answer) { return answer.isFinished(); });
    }));
    const auto shown = std::count_if(answers.begin(), answers.end(), [](const QFuture<ClipMedia::Picture>& answer) {
        return answer.resultCount() > 0 && answer.result().image.has_value();
    });
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(answers.back().resultCount(), 1);
    EXPECT_TRUE(answers.back().result().image.has_value());
}

// A locked vault answers a picture's read at once, so its decode on the pool ends as soon as it
// starts, while the answer's hand-over to the main thread is being set up: each must still
// arrive exactly once (a continuation attached there could run twice and crash the program).
TEST_F(ClipThumbnailTest, PicturesAskedOfALockedVaultEachArriveOnceWithoutAPicture) {
    const Clip image = clipOf(ClipKind::image);
    controller->lock();
    constexpr int asked = 100000;
    int answered = 0, withPicture = 0;
    QObject context;
    for (int i = 0; i < asked; ++i) {
        whenFinished(media.picture(image, 36, QSize(72, 72)), &context, [&](QFuture<ClipMedia::Picture> picture) {
            ++answered;
            if (picture.resultCount() > 0 && picture.result().image) ++withPicture;
        });
        // In slices, so the answers come while more are being asked.
        if (i % 500 == 0) QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitFor([&] { return answered >= asked; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(answered, asked);
    EXPECT_EQ(withPicture, 0);
}

}  // namespace
}  // namespace tovra::test
