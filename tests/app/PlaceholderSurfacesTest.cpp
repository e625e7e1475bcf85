// The placeholder owners keep the shape of the real ones: panels exist only while shown,
// windows are kept, the what's-new window follows the acknowledged version.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeGlobalPointerClicks.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/controller/ControllerHarness.h"
#include "ui/surfaces/PlaceholderSurfaces.h"

namespace tovra {
namespace {

// Drives the placeholder owners with a real controller and fake desktop services, so that clicks
// outside a panel can be made up by the test.
class PlaceholderSurfacesTest : public ::testing::Test, protected test::ControllerHarness {
protected:
    void SetUp() override { controller = make(); }
    void TearDown() override { controller.reset(); }
    // Each call makes a new bundle around the same fakes. A press on clicks therefore reaches
    // whichever panel was built from it, and the fakes have to outlive the owners.
    ChromeServices chrome() { return {preferences, windowSystem, &clicks}; }

    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windowSystem{false};
    FakeGlobalPointerClicks clicks;
    std::unique_ptr<ClipboardController> controller;
};

TEST_F(PlaceholderSurfacesTest, PanelsExistWhileShownAndEscapeHidesThem) {
    auto launcher = makePlaceholderLauncher(chrome(), *controller);
    int willShow = 0;
    launcher->onWillShow = [&] { ++willShow; };
    launcher->show();
    // A show while the panel is up must not announce itself again, so the count stays at 1.
    launcher->show();
    EXPECT_EQ(willShow, 1);
    QWidget* panel = launcher->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), "Quick Paste");
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(panel->mask().isEmpty()) << "rounded by its mask without a compositor";
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_EQ(launcher->panel(), nullptr);
    launcher->hide();  // harmless

    launcher->show();
    ASSERT_NE(launcher->panel(), nullptr);
    // QRect::right() is the last column inside the panel, so 40 pixels further is outside it at
    // any height.
    clicks.press(1, launcher->panel()->geometry().right() + 40, 5);
    EXPECT_EQ(launcher->panel(), nullptr) << "a click outside closes it";
    // Three calls to show() in all, but only two of them opened a panel.
    EXPECT_EQ(willShow, 2);
}

TEST_F(PlaceholderSurfacesTest, ThePopoverIs372WideUnderTheIconAndToggles) {
    auto popover = makePlaceholderPopover(chrome());
    const QRect icon(600, 0, 24, 24);
    popover->toggle(icon);
    ASSERT_NE(popover->panel(), nullptr);
    EXPECT_EQ(popover->panel()->width(), 372);
    EXPECT_EQ(popover->panel()->windowTitle(), "Tovra");
    // QRect::bottom() is the last row inside the icon, here 0 + 24 - 1 = 23, so the popover may
    // begin at 23 or lower.
    EXPECT_GE(popover->panel()->y(), icon.bottom());
    popover->toggle(icon);
    EXPECT_EQ(popover->panel(), nullptr);

    // The press of a click on the icon closes the open popover as an outside click; the
    // click that follows must not open it again.
    popover->toggle(icon);
    // The icon's centre, (611, 11), lies above the popover and so counts as outside it.
    clicks.press(1, icon.center().x(), icon.center().y());
    EXPECT_EQ(popover->panel(), nullptr);
    // Without a memory of that press, toggle() would find no panel and open one, and the icon
    // could never close its own popover.
    popover->toggle(icon);
    EXPECT_EQ(popover->panel(), nullptr);
}

TEST_F(PlaceholderSurfacesTest, TheLibraryWindowIsBuiltOnceAndKept) {
    auto library = makePlaceholderLibrary(*controller);
    library->show();
    QWidget* first = library->window();
    ASSERT_NE(first, nullptr);
    // Closing only hides this window. The same address after the next show() proves that it was
    // neither deleted nor built again.
    first->close();
    library->show();
    EXPECT_EQ(library->window(), first);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(PlaceholderSurfacesTest, WhatsNewShowsOncePerVersion) {
    auto notes = makePlaceholderReleaseNotes(settings, "2.1.0");
    notes->showIfNeeded();
    ASSERT_NE(notes->window(), nullptr);
    // The version is stored as soon as the notes are shown, without waiting for the user to close
    // them.
    EXPECT_EQ(settings.lastReleaseAcknowledged(), std::optional<QString>("2.1.0"));
    notes->dropWindow();
    EXPECT_EQ(notes->window(), nullptr);
    notes->showIfNeeded();
    EXPECT_EQ(notes->window(), nullptr) << "already acknowledged";

    // An older stored version differs from 2.1.0, so the same owner shows its window again.
    settings.setValue("lastReleaseAcknowledged", "2.0.0");
    notes->showIfNeeded();
    EXPECT_NE(notes->window(), nullptr);
}

}  // namespace
}  // namespace tovra
