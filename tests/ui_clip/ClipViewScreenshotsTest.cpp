// Renders every clip view for each kind group into build/screenshots/ and checks the states.
#include "tests/ui_clip/ClipViewsFixture.h"
#include "ui/chrome/WidgetRender.h"
#include "ui/clip/ClipViewScreenshots.h"
#include "ui/clip/QuickLookView.h"

namespace tovra::test {
namespace {

class ClipViewScreenshotsTest : public ClipViewsFixture {
protected:
    struct Group {
        const char* name;
        Clip clip;
    };
    std::vector<Group> groups() {
        return {{"text", clipOf(ClipKind::text)},   {"link", linkClip("https://test.example/article")},
                {"image", clipOf(ClipKind::image)}, {"file", clipOf(ClipKind::file)},
                {"colour", clipOf(ClipKind::color)}, {"secret", clipOf(ClipKind::text, true)}};
    }
    void save(ClipViewShot& shot, const QString& name) {
        ASSERT_TRUE(waitFor(shot.ready)) << name.toStdString();
        const QString path = QStringLiteral(TOVRA_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
        ASSERT_TRUE(saveWidgetRender(*shot.widget, path)) << path.toStdString();
        const QImage image(path);
        EXPECT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 30);
    }
};

TEST_F(ClipViewScreenshotsTest, RendersEachViewForEachKindGroup) {
    std::vector<Clip> all;
    for (const Group& group : groups()) all.push_back(group.clip);
    auto row = ClipViewScreenshots::thumbnails(context, all);
    save(row, QStringLiteral("thumbnail-populated"));
    auto cards = ClipViewScreenshots::cards(context, all);
    save(cards, QStringLiteral("card-populated"));
    for (const Group& group : groups()) {
        auto inspector = ClipViewScreenshots::inspector(context, group.clip);
        save(inspector, QStringLiteral("inspector-%1").arg(QLatin1String(group.name)));
        auto quickLook = ClipViewScreenshots::quickLook(context, group.clip);
        save(quickLook, QStringLiteral("quicklook-%1").arg(QLatin1String(group.name)));
    }
    auto loading = ClipViewScreenshots::quickLookLoading(context, clipOf(ClipKind::image));
    save(loading, QStringLiteral("quicklook-loading"));
    EXPECT_EQ(static_cast<QuickLookView&>(*loading.widget).content(), QuickLookView::Content::loading);
    controller->lock();
    auto locked = ClipViewScreenshots::cards(context, all);
    save(locked, QStringLiteral("card-locked"));
}

}  // namespace
}  // namespace tovra::test
