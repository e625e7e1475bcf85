// Renders the popover in its main states into build/screenshots (popover-<state>.png).
#include <gtest/gtest.h>

#include <QImage>

#include "tests/ui_clip/ClipViewsFixture.h"
#include "tests/ui_popover/PopoverFixture.h"
#include "ui/popover/PopoverScreenshots.h"

namespace tovra {
namespace {

using test::itemOf;
using test::waitFor;

// The rows show the shared clip thumbnails, loading through a clip view context whose network
// reaches only a loopback server.
class PopoverScreenshotsTest : public test::PopoverTest {
protected:
    void openWithThumbnails() {
        view = std::make_unique<TovraMenuView>(
            MenuViewServices{*controller, preferences, windowSystem, clock, clipThumbnails(thumbnails->context), held->query()},
            actions());
        view->show();
        ASSERT_TRUE(settled());
    }

    void shoot(const QString& state, const PopoverScreenshots::Stage& stage = {}) {
        PopoverScreenshots::stage(*view, {stage.searchText, stage.category, std::nullopt});
        ASSERT_TRUE(settled());
        if (stage.hoveredRow) PopoverScreenshots::stage(*view, stage);
        ASSERT_TRUE(PopoverScreenshots::save(*view, QStringLiteral(TOVRA_SCREENSHOT_DIR), state));
        const QImage image(QStringLiteral(TOVRA_SCREENSHOT_DIR "/popover-%1.png").arg(state));
        ASSERT_FALSE(image.isNull()) << state.toStdString();
        EXPECT_EQ(image.width(), 372);
        EXPECT_EQ(image.height(), view->height());
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "rounded corner: " << state.toStdString();
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 200) << state.toStdString();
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

    void SetUp() override {
        PopoverTest::SetUp();
        thumbnails = std::make_unique<Thumbnails>(*this);
    }
    void TearDown() override {
        view.reset();
        thumbnails.reset();
        PopoverTest::TearDown();
    }

    std::unique_ptr<Thumbnails> thumbnails;
};

TEST_F(PopoverScreenshotsTest, RendersEveryMainState) {
    preferences.setReduceMotion(true);  // pictures of states at rest, not mid-animation
    openWithThumbnails();
    shoot("empty");
    shoot("no-matches", {QStringLiteral("invoice"), std::nullopt, std::nullopt});
    shoot("empty-category", {QString(), SmartCategory::screenshots, std::nullopt});

    PopoverScreenshots::stage(*view, {});
    storeSample();
    ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 7; })) << view->displayed().size();
    // A pinned clip and one with a detected secret show their markers.
    bool sawSecret = false;
    for (const Clip& clip : view->displayed()) sawSecret = sawSecret || clip.containedSecret;
    EXPECT_TRUE(sawSecret);
    controller->togglePin(view->displayed().back());
    ASSERT_TRUE(waitFor([&] { return !view->displayed().empty() && view->displayed().front().pinned; }));
    thumbnails->pool.waitForDone();  // the thumbnails' pictures
    QTest::qWait(50);
    shoot("populated");
    shoot("hovered-row", {QString(), std::nullopt, 1});
    shoot("category", {QString(), SmartCategory::text, std::nullopt});
    PopoverScreenshots::stage(*view, {});

    controller->lock();
    ASSERT_TRUE(settled());
    shoot("locked");
    protector->setRefusesPrompt(true);
    controller->unlockAndStart(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return controller->status().startsWith("Unlock failed: "); }));
    shoot("unlock-failed");
}

}  // namespace
}  // namespace tovra
