// Renders the popover in its main states into build/screenshots (popover-<state>.png).
#include <gtest/gtest.h>

#include <QImage>

#include "tests/ui_popover/PopoverFixture.h"
#include "ui/popover/PopoverScreenshots.h"

namespace tovra {
namespace {

using test::itemOf;
using test::waitFor;

class PopoverScreenshotsTest : public test::PopoverTest {
protected:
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
    }
};

TEST_F(PopoverScreenshotsTest, RendersEveryMainState) {
    preferences.setReduceMotion(true);  // pictures of states at rest, not mid-animation
    open();
    shoot("empty");
    shoot("no-matches", {QStringLiteral("invoice"), std::nullopt, std::nullopt});
    shoot("empty-category", {QString(), SmartCategory::screenshots, std::nullopt});

    PopoverScreenshots::stage(*view, {});
    storeSample();
    ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 6; })) << view->displayed().size();
    // A pinned clip and one with a detected secret show their markers.
    bool sawSecret = false;
    for (const Clip& clip : view->displayed()) sawSecret = sawSecret || clip.containedSecret;
    EXPECT_TRUE(sawSecret);
    controller->togglePin(view->displayed().back());
    ASSERT_TRUE(waitFor([&] { return !view->displayed().empty() && view->displayed().front().pinned; }));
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
