// Offscreen renders of the launcher's states, written to the build's screenshots folder.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/ui_launcher/LauncherFixture.h"
#include "ui/chrome/WidgetRender.h"
#include "ui/launcher/LauncherScreenshots.h"

namespace tovra {
namespace {

class LauncherScreenshotsTest : public test::LauncherTest {
protected:
    QImage shoot(LauncherShot shot) {
        auto setup = stageLauncherShot(shot, views->context());
        EXPECT_TRUE(test::waitFor(setup.ready, 5000)) << launcherShotFileName(shot);
        QApplication::processEvents();
        const QString path = QStringLiteral(TOVRA_SCREENSHOT_DIR "/") + launcherShotFileName(shot);
        EXPECT_TRUE(saveWidgetRender(*setup.view, path));
        return renderWidget(*setup.view);
    }
    void fill() {
        ASSERT_TRUE(test::settle(controller->createSnippet("addr", "Home address", "1 Main Street, Springfield")));
        ASSERT_TRUE(test::settle(controller->createSnippet("sig", "", "Best regards,\nAda")));
        storeTexts({"Meeting notes: agree the Q3 roadmap and hand the budget to finance",
                    "https://example.com/articles/launcher-design", "ada@example.com",
                    "export GITHUB_TOKEN=ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3zA5", "#D9F69D",
                    "func main() { fmt.Println(\"hello\") }"});
        const Clip pinned = controller->recentClips().at(4);
        ASSERT_TRUE(test::settle(controller->setPinned({pinned.id}, true)));
    }
};

TEST_F(LauncherScreenshotsTest, EveryStateRendersAtItsSize) {
    const QImage empty = shoot(LauncherShot::empty);
    EXPECT_EQ(empty.size(), QSize(620, 510));
    fill();
    for (LauncherShot shot : {LauncherShot::results, LauncherShot::snippets, LauncherShot::palette, LauncherShot::secret}) {
        const QImage image = shoot(shot);
        EXPECT_EQ(image.size(), QSize(620, 510)) << launcherShotFileName(shot);
    }
    controller->lock();
    shoot(LauncherShot::locked);
}

}  // namespace
}  // namespace tovra
