// Opening, closing and dismissal of the launcher panel.
#include <gtest/gtest.h>

#include <QWindow>

#include "tests/ui_launcher/LauncherFixture.h"
#include "ui/launcher/LauncherMotion.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using test::waitFor;

class QuickPasteControllerTest : public test::LauncherTest {};

TEST_F(QuickPasteControllerTest, ShowOpensOncePerToggleAndAlwaysRemembersThePasteTarget) {
    int willShow = 0;
    launcher->onWillShow = [&] { ++willShow; };
    launcher->show();
    FloatingPanel* panel = launcher->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->role(), FloatingPanel::Role::keyboard);
    EXPECT_EQ(panel->size(), QSize(620, 510));
    EXPECT_EQ(*controller->pasteTarget(), editor);
    EXPECT_TRUE(launcher->outsideClicks().isArmed());

    // A second show only re-records the target.
    const RunningApplication browser = FakeFrontmostApplication::makeApplication("org.mozilla.firefox", "Firefox", 43, 8);
    frontmost.setFrontmost(browser);
    launcher->show();
    EXPECT_EQ(launcher->panel(), panel);
    EXPECT_EQ(willShow, 1);
    EXPECT_EQ(*controller->pasteTarget(), browser);

    launcher->hide();
    EXPECT_FALSE(launcher->isVisible());
    EXPECT_FALSE(launcher->outsideClicks().isArmed());
    launcher->hide();  // harmless when closed
    launcher->show();
    EXPECT_EQ(willShow, 2);
    EXPECT_EQ(state().query(), "") << "every opening starts afresh";
}

TEST_F(QuickPasteControllerTest, FadesInUnlessReduceMotion) {
    preferences.setReduceMotion(false);
    launcher->show();
    EXPECT_LT(launcher->panel()->windowOpacity(), 0.5);
    EXPECT_TRUE(waitFor([&] { return launcher->panel()->windowOpacity() > 0.99; }, 2000));
    launcher->hide();
    preferences.setReduceMotion(true);
    launcher->show();
    EXPECT_DOUBLE_EQ(launcher->panel()->windowOpacity(), 1.0);
}

TEST_F(QuickPasteControllerTest, EntrySnippetModeAndPaletteAnimateUnlessReduceMotion) {
    storeTexts({"one", "two"});
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        preferences.setReduceMotion(reduce);
        open(2);
        auto* entry = qobject_cast<LauncherScaleFade*>(view().graphicsEffect());
        EXPECT_EQ(entry != nullptr, !reduce) << "the content grows in from 98 %";
        if (entry) {
            EXPECT_LT(entry->progress(), 1.0);
            EXPECT_TRUE(waitFor([&] { return view().graphicsEffect() == nullptr; }, 3000)) << "the effect goes at rest";
        }
        type(";");
        EXPECT_EQ(view().crossfade().isRunning(), !reduce) << "the list dissolves into the snippets";
        view().searchField().clear();
        ASSERT_TRUE(waitForRows(2));
        state().openPalette();
        EXPECT_EQ(view().palette().isEntering(), !reduce) << "the palette card grows in";
        launcher->hide();
    }
}

TEST_F(QuickPasteControllerTest, AnOutsideClickClosesAndAClickInsideDoesNot) {
    struct Row {
        const char* name;
        int button;
        bool inside;
        bool closes;
    };
    for (const Row& row : {Row{"left inside", 1, true, false}, Row{"left outside", 1, false, true},
                           Row{"right outside", 3, false, true}, Row{"middle outside", 2, false, false}}) {
        SCOPED_TRACE(row.name);
        launcher->show();
        const QRect frame = launcher->panel()->frameGeometry();
        const QPoint at = row.inside ? frame.center() : frame.bottomRight() + QPoint(40, 40);
        if (row.inside) {
            QTest::mouseClick(&view().searchField(), row.button == 1 ? Qt::LeftButton : Qt::RightButton);
        } else {
            clicks.press(row.button, at.x(), at.y());
        }
        QApplication::processEvents();
        EXPECT_EQ(launcher->isVisible(), !row.closes);
        launcher->hide();
    }
}

TEST_F(QuickPasteControllerTest, AClickInAnotherOfOurWindowsCloses) {
    launcher->show();
    QWidget other;
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::mousePress(other.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(other.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_FALSE(launcher->isVisible());
}

TEST_F(QuickPasteControllerTest, ThePanelIsReleasedAfterHide) {
    launcher->show();
    QPointer<FloatingPanel> panel = launcher->panel();
    launcher->hide();
    EXPECT_FALSE(panel.isNull()) << "dropped once the closing action has returned";
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->hasKeyboardGrab());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}

}  // namespace
}  // namespace tovra
