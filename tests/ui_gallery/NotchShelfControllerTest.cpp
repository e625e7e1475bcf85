/*
 * Takes the gallery controller through opening, closing and reopening, and checks which panel is
 * up after each step. A test calls make() once it has set its preferences, then works through
 * show() and hide() and reads the result from panel(), view() and outsideClicks(). The willShow
 * counter tells a new opening from a show() that finds the gallery already up. After hide(),
 * panel() is null at once, but the old widget can live on while it fades, so tests that look at it
 * hold a QPointer.
 */
#include <QScreen>

#include "tests/ui_gallery/GalleryViewFixture.h"
#include "ui/gallery/GalleryPanelPlacement.h"
#include "ui/gallery/NotchShelfController.h"

namespace tovra::test {
namespace {

class NotchShelfControllerTest : public GalleryViewFixture {
protected:
    // The controller was built from what the base fixture's services() handed it, so it goes
    // before the base tears down.
    void TearDown() override {
        gallery.reset();
        GalleryViewFixture::TearDown();
    }
    void make() {
        gallery = std::make_unique<NotchShelfController>(services());
        gallery->onWillShow = [this] { ++willShow; };
    }
    std::unique_ptr<NotchShelfController> gallery;
    int willShow = 0;
};

TEST_F(NotchShelfControllerTest, ShowBuildsOnePanelAtTheTopAndAgainOnlyRaisesIt) {
    make();
    const int queries = h.frontmost.frontmostQueries();
    gallery->show(nullptr, false);
    ASSERT_TRUE(gallery->isVisible());
    EXPECT_EQ(willShow, 1);
    QWidget* first = gallery->panel();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect expected =
        GalleryPanel::frame(GalleryScreen{screen->geometry(), screen->availableGeometry()}, false);
    EXPECT_EQ(first->geometry(), expected);
    EXPECT_EQ(gallery->view()->size(), expected.size());
    EXPECT_TRUE(gallery->outsideClicks().isArmed());

    gallery->show(nullptr, true);
    EXPECT_EQ(gallery->panel(), first) << "no rebuild while up";
    EXPECT_EQ(willShow, 1);
    EXPECT_EQ(first->geometry(), expected) << "not moved";
    // The baseline was taken before the first show, so two shows need at least two more queries:
    // from 0, a single query gives 1, which fails the test for more than 1.
    EXPECT_GT(h.frontmost.frontmostQueries(), queries + 1) << "the paste target is remembered on every show";

    gallery->hide();
    EXPECT_FALSE(gallery->isVisible());
    EXPECT_EQ(gallery->panel(), nullptr);
    EXPECT_FALSE(gallery->outsideClicks().isArmed());
    gallery->hide();  // harmless when hidden

    // Each opening starts afresh.
    gallery->show(nullptr, false);
    EXPECT_EQ(willShow, 2);
    ASSERT_TRUE(waitFor([&] { return !gallery->view()->state().allClips().empty(); }));
    EXPECT_TRUE(gallery->view()->state().stack().empty());
    EXPECT_EQ(gallery->view()->state().selection(), GallerySelection::all());
}

// A gallery that closes reads nothing more from that moment, while its panel still fades out.
TEST_F(NotchShelfControllerTest, AClosingGalleryStopsReadingAtOnce) {
    // With motion on, hide() leaves the view alive for its fade, which is what lets isClosing() be
    // read afterwards.
    accessibility.setReduceMotion(false);
    make();
    gallery->show(nullptr, false);
    ASSERT_TRUE(waitFor([&] { return !gallery->view()->state().allClips().empty(); }));
    QPointer<GalleryView> view = gallery->view();
    EXPECT_FALSE(view->state().isClosing());
    gallery->hide();
    ASSERT_TRUE(view) << "gone before its fade";
    EXPECT_TRUE(view->state().isClosing());
}

TEST_F(NotchShelfControllerTest, OutsideClicksEscapeTheCloseButtonAndALockHideIt) {
    make();
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    const std::vector<Case> cases{
        {"a left click elsewhere", [&] { clicks.press(1, -50, -50); }},
        {"a right click elsewhere", [&] { clicks.press(3, -50, -50); }},
        {"Escape", [&] { QTest::keyClick(&gallery->view()->searchField(), Qt::Key_Escape); }},
        {"the close button", [&] { gallery->view()->closeButton().click(); }},
        {"a lock", [&] { controller->lock(); }},
    };
    for (const Case& c : cases) {
        // The lock case leaves the controller locked. Unlocking here lets cases stand in any
        // order, since each one waits for clips to load.
        if (!controller->isUnlocked()) ControllerHarness::unlock(*controller);
        gallery->show(nullptr, false);
        ASSERT_TRUE(gallery->isVisible()) << c.name;
        ASSERT_TRUE(waitFor([&] { return !gallery->view()->state().allClips().empty(); })) << c.name;
        c.close();
        ASSERT_TRUE(waitFor([&] { return !gallery->isVisible(); })) << c.name;
    }
    // A click inside leaves it up.
    gallery->show(nullptr, false);
    const QPoint inside = gallery->panel()->geometry().center();
    // The press carries the panel's own window id as well as a point in its middle, unlike the
    // outside presses above, which name no window.
    clicks.press(1, inside.x(), inside.y(), {static_cast<std::uint64_t>(gallery->panel()->winId())});
    EXPECT_TRUE(gallery->isVisible());
}

TEST_F(NotchShelfControllerTest, FadesInAndOutUnlessReduceMotionAndAShowDuringTheFadeBuildsANewPanel) {
    accessibility.setReduceMotion(false);
    make();
    gallery->show(nullptr, false);
    QPointer<QWidget> first = gallery->panel();
    EXPECT_LT(first->windowOpacity(), 1.0) << "fades in";
    ASSERT_TRUE(waitFor([&] { return first->windowOpacity() >= 1.0; }));
    gallery->hide();
    EXPECT_EQ(gallery->panel(), nullptr) << "hidden at once, fading out";
    ASSERT_TRUE(first);
    gallery->show(nullptr, false);
    // The first panel was just seen alive, so the two addresses can't be equal by reuse of freed
    // memory. When its fade ends, the new panel must stay up.
    EXPECT_NE(gallery->panel(), first.data());
    EXPECT_EQ(willShow, 2);
    ASSERT_TRUE(waitFor([&] { return first.isNull(); })) << "the fading panel is released";
    EXPECT_TRUE(gallery->isVisible());
}

}  // namespace
}  // namespace tovra::test
