// Pictures the popover in its main states the way `make screenshots` does (renderPictures),
// into a private folder, and looks at each as a user would: the popover's width, rounded
// corners that are see-through rather than black, and the state the picture is named for.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "tests/support/TempDir.h"
#include "tests/ui_clip/ClipViewsFixture.h"
#include "tests/ui_popover/PopoverFixture.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/PopoverScreenshots.h"

namespace tovra {
namespace {

using PopoverScreenshots::Picture;
using test::itemOf;
using test::waitFor;

// How many pixels of `image` within `area` are near `colour`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) < 60) {
                ++count;
            }
        }
    }
    return count;
}

class PopoverScreenshotsTest : public test::PopoverTest {
protected:
    void SetUp() override {
        PopoverTest::SetUp();
        // As `make screenshots` renders: no compositor, so the opaque backdrop in a shaped window.
        windowSystem.setCompositor(false);
        thumbnails = std::make_unique<Thumbnails>(*this);
    }
    void TearDown() override {
        thumbnails.reset();
        PopoverTest::TearDown();
    }

    // Renders the pictures and answers them by state; every one must have been written.
    std::map<QString, QImage> render(const std::vector<Picture>& pictures) {
        const QString folder = QString::fromStdString(pictureDir.path().string());
        QFuture<QStringList> run = PopoverScreenshots::renderPictures(
            MenuViewServices{*controller, preferences, windowSystem, clock, clipThumbnails(thumbnails->context)}, folder,
            pictures, &thumbnails->pool);
        EXPECT_TRUE(waitFor([&] { return run.isFinished(); }));
        std::map<QString, QImage> images;
        if (!run.isFinished()) return images;
        const QStringList written = run.result();
        for (const Picture& picture : pictures) {
            const QString path = QDir(folder).filePath(PopoverScreenshots::fileName(picture.state));
            EXPECT_TRUE(written.contains(path)) << path.toStdString();
            const QImage image(path);
            EXPECT_FALSE(image.isNull()) << path.toStdString();
            EXPECT_EQ(image.width(), 372) << path.toStdString();
            for (const QPoint corner : {QPoint(0, 0), QPoint(371, 0), QPoint(0, image.height() - 1),
                                        QPoint(371, image.height() - 1)}) {
                EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << "a see-through rounded corner: " << path.toStdString();
            }
            EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255) << path.toStdString();
            images[picture.state] = image;
        }
        return images;
    }

    void storeSample() {
        storeText("Meeting notes: ship the popover on Friday, then review the launcher");
        storeItems({itemOf("public.url", "https://example.org/articles/clipboard-managers")});
        storeText("someone@example.org");
        storeText("AKIAIOSFODNN7EXAMPLE aws key for the staging bucket");
        storeText("#d9f69d");
        storeText("int main() {\n  return 0;\n}");
        pasteboard.copyFromOtherApplication({{{"public.png", test::toBytes(test::pngBytes(64, 40, QColor(30, 120, 220)))}}});
        scheduler.advance(std::chrono::milliseconds(200));
        ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == 7; }));
    }

    test::TempDir pictureDir;
    std::unique_ptr<Thumbnails> thumbnails;
};

TEST_F(PopoverScreenshotsTest, EmptyStatesEachShowTheirMessage) {
    const auto images = render({
        Picture{"empty", {}},
        Picture{"no-matches", {QStringLiteral("invoice"), std::nullopt, std::nullopt}},
        Picture{"empty-category", {QString(), SmartCategory::screenshots, std::nullopt}},
    });
    ASSERT_EQ(images.size(), 3u);
    EXPECT_NE(images.at("empty"), images.at("no-matches"));
    EXPECT_NE(images.at("empty"), images.at("empty-category"));
}

TEST_F(PopoverScreenshotsTest, PopulatedWithASecretClipAndAHoveredRow) {
    storeSample();
    const Clip newest = controller->recentClips().front();
    const Clip oldest = controller->recentClips().back();
    controller->togglePin(oldest);
    ASSERT_TRUE(waitFor([&] {
        return std::any_of(controller->recentClips().begin(), controller->recentClips().end(),
                           [&](const Clip& clip) { return clip.id == oldest.id && clip.pinned; });
    }));
    const auto images = render({
        Picture{"populated", {}},
        Picture{"hovered-row", {QString(), std::nullopt, 1}},
        Picture{"category", {QString(), SmartCategory::text, std::nullopt}},
    });
    ASSERT_EQ(images.size(), 3u);
    const QImage& populated = images.at("populated");
    const QImage& hovered = images.at("hovered-row");
    EXPECT_EQ(populated.size(), hovered.size());
    // The picture clip's row shows the copied blue in its thumbnail.
    EXPECT_EQ(newest.kind, ClipKind::image);
    EXPECT_GT(pixelsNear(populated, QRect(0, 0, 80, populated.height()), QColor(30, 120, 220)), 200)
        << "the image row shows its picture";
    // Only the second row changes between the two: its actions replace its markers.
    int changedRows = 0;
    int lastChanged = -1;
    for (int y = 0; y < populated.height(); ++y) {
        for (int x = 0; x < populated.width(); ++x) {
            if (populated.pixel(x, y) != hovered.pixel(x, y)) {
                ++changedRows;
                lastChanged = y;
                break;
            }
        }
    }
    EXPECT_GT(changedRows, 20) << "the hovered row is lit and shows its actions";
    EXPECT_LT(lastChanged, populated.height() - 60) << "nothing below the list changes";
}

TEST_F(PopoverScreenshotsTest, LockedAndAFailedUnlockInTheDangerColour) {
    controller->lock();
    const QImage locked = render({Picture{"locked", {}}}).at("locked");
    protector->setRefusesPrompt(true);
    controller->unlockAndStart(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return controller->status().startsWith("Unlock failed: "); }));
    const QImage failed = render({Picture{"unlock-failed", {}}}).at("unlock-failed");
    EXPECT_EQ(pixelsNear(locked, locked.rect(), Theme::danger()), 0);
    EXPECT_GT(pixelsNear(failed, failed.rect(), Theme::danger()), 30) << "the error text";
}

// Unlocked from its own button, the popover's window grows to the list and the footer: the
// picture is opaque down to its bottom edge, not cut at the locked popover's height.
TEST_F(PopoverScreenshotsTest, AfterUnlockingTheWholeListAndTheFooterShow) {
    storeSample();
    controller->lock();
    const auto images =
        render({Picture{"locked", {}}, Picture{"after-unlock", {QString(), std::nullopt, std::nullopt, true}}});
    ASSERT_EQ(images.size(), 2u);
    const QImage& locked = images.at("locked");
    const QImage& unlocked = images.at("after-unlock");
    EXPECT_GT(unlocked.height(), locked.height() + 100);
    for (const int y : {locked.height() + 10, unlocked.height() - 20, unlocked.height() - 2}) {
        EXPECT_EQ(qAlpha(unlocked.pixel(unlocked.width() / 2, y)), 255) << "row " << y << " of " << unlocked.height();
    }
}

}  // namespace
}  // namespace tovra
