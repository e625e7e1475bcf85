// The popover's rows with the shared clip thumbnails, as the program builds them: pictures for
// image and file clips, a swatch for colours, the badge for text; nothing loaded for a clip
// that held a secret, and nothing left on screen once the vault locks.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/ui_popover/PopoverFixture.h"
#include "ui/clip/ClipThumbnail.h"

namespace tovra {
namespace {

using test::itemOf;
using test::waitFor;

// Returns the picture as the raw bytes a clip item holds, copied element by element out of the
// QByteArray.
Bytes pngClip(QColor colour) {
    const QByteArray png = test::pngBytes(64, 40, colour);
    return Bytes(png.begin(), png.end());
}

// Builds the view with a real thumbnails context. The view is handed `thumbnails->context`, so
// `thumbnails` has to exist before the view and outlive it; SetUp and TearDown keep that order.
class PopoverThumbnailsTest : public test::PopoverTest {
protected:
    // The base goes first because Thumbnails takes the whole fixture by reference.
    void SetUp() override {
        PopoverTest::SetUp();
        thumbnails = std::make_unique<Thumbnails>(*this);
    }
    // The reverse of the building order: the view with its thumbnail widgets goes while their
    // context still exists, then the thumbnails while the fixture they refer to is still set up.
    void TearDown() override {
        view.reset();
        thumbnails.reset();
        PopoverTest::TearDown();
    }

    // Call it after storing the clips, so that the settled list already has their rows. A failed
    // ASSERT here returns from this helper only; the calling test carries on.
    void openWithThumbnails() {
        view = std::make_unique<TovraMenuView>(
            MenuViewServices{*controller, preferences, windowSystem, clock, clipThumbnails(thumbnails->context), held->query()},
            actions());
        view->show();
        ASSERT_TRUE(settled());
    }

    // The thumbnail of the row showing `clip`.
    ClipThumbnail* thumbnailOf(const Clip& clip) const {
        // Null when the list has no row for the clip or the row has no thumbnail, so callers
        // assert the pointer before using it.
        ClipRowView* row = view->list()->rowFor(clip.id);
        return row ? row->findChild<ClipThumbnail*>() : nullptr;
    }

    std::unique_ptr<Thumbnails> thumbnails;
};

TEST_F(PopoverThumbnailsTest, PicturesForImagesAndFilesASwatchForColoursTheBadgeForText) {
    // The file clip carries only a URL, so its picture has to be on disk before the thumbnail
    // loads it.
    const QString picturePath = QString::fromStdString((dir / "photo.png").string());
    ASSERT_TRUE(QImage::fromData(test::pngBytes(80, 60, QColor(200, 40, 40))).save(picturePath));
    const Clip text = storeText("just words");
    const Clip colour = storeText("#1e78dc");
    const Clip file = storeItems({itemOf("public.file-url", "file://" + picturePath.toStdString())});
    const Clip image = storeItems({{{"public.png", pngClip(QColor(30, 120, 220))}}});
    ASSERT_EQ(file.kind, ClipKind::image) << "a copied picture file counts as an image";
    ASSERT_EQ(image.kind, ClipKind::image);
    ASSERT_EQ(colour.kind, ClipKind::color);
    openWithThumbnails();
    ASSERT_EQ(view->displayed().size(), 4u);

    ClipThumbnail* imageThumb = thumbnailOf(image);
    ClipThumbnail* fileThumb = thumbnailOf(file);
    ClipThumbnail* colourThumb = thumbnailOf(colour);
    ClipThumbnail* textThumb = thumbnailOf(text);
    ASSERT_TRUE(imageThumb && fileThumb && colourThumb && textThumb) << "every row has the shared thumbnail";
    EXPECT_EQ(imageThumb->size(), QSize(28, 28));
    // Pictures and swatches arrive some time after the rows are shown, hence a wait before each
    // read of an optional.
    ASSERT_TRUE(waitFor([&] { return imageThumb->loader().image().has_value(); }));
    EXPECT_EQ(imageThumb->loader().image()->pixelColor(10, 10), QColor(30, 120, 220));
    ASSERT_TRUE(waitFor([&] { return fileThumb->loader().image().has_value(); }));
    EXPECT_EQ(fileThumb->loader().image()->pixelColor(10, 10), QColor(200, 40, 40));
    ASSERT_TRUE(waitFor([&] { return colourThumb->loader().swatch().has_value(); }));
    // The text "#1e78dc" read as hex pairs: 0x1e, 0x78, 0xdc, which is 30, 120, 220.
    EXPECT_EQ(*colourThumb->loader().swatch(), QColor(0x1e, 0x78, 0xdc));
    // Checked last, when the other three rows have their content, so the text row had time to load
    // something wrongly.
    EXPECT_FALSE(textThumb->loader().image() || textThumb->loader().swatch());
}

TEST_F(PopoverThumbnailsTest, ASecretClipAndALockedVaultLoadNothing) {
    // A picture copied with a text that holds an access key: stored flagged.
    const Clip secret = storeItems({{{"public.png", pngClip(QColor(200, 40, 40))},
                                     {"public.utf8-plain-text", test::bytesOf("AKIAQW3RTZ8UV5XY2BND deploy key")}}});
    ASSERT_EQ(secret.kind, ClipKind::image);
    ASSERT_TRUE(secret.containedSecret);
    const Clip image = storeItems({{{"public.png", pngClip(QColor(30, 120, 220))}}});
    openWithThumbnails();
    ClipThumbnail* thumb = thumbnailOf(image);
    ClipThumbnail* secretThumb = thumbnailOf(secret);
    ASSERT_TRUE(thumb && secretThumb);
    ASSERT_TRUE(waitFor([&] { return thumb->loader().image().has_value(); }));
    // An absent picture proves nothing while loads may still be running. The plain image has
    // landed, the pool is drained, and the short wait runs the event loop so that a result already
    // posted to this thread would be delivered before the check.
    thumbnails->pool.waitForDone();
    QTest::qWait(20);
    EXPECT_FALSE(secretThumb->loader().image().has_value()) << "a clip that held a secret shows only its badge";

    // No wait follows the lock: the thumbnails must be empty by the time lock() returns.
    controller->lock();
    for (ClipThumbnail* any : view->findChildren<ClipThumbnail*>()) {
        EXPECT_FALSE(any->loader().image() || any->loader().swatch()) << "cleared at the lock";
    }
}

}  // namespace
}  // namespace tovra
