// Opening, closing and dismissal of the launcher panel.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>

#include "tests/ui_launcher/LauncherFixture.h"
#include "ui/launcher/LauncherMotion.h"
#include "ui/launcher/LauncherRows.h"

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

// The launcher moves when its background (the hints bar, the space around the list) is
// dragged; a drag that starts in the search field edits the text and leaves it where it is.
TEST_F(QuickPasteControllerTest, DraggingTheBackgroundMovesTheLauncher) {
    launcher->show();
    QWidget& panel = *launcher->panel();
    const auto drag = [](QWidget& from, QPoint start, QPoint by) {
        QTest::mousePress(&from, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + by), QPointF(from.mapToGlobal(start + by)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&from, &move);
        QTest::mouseRelease(&from, Qt::LeftButton, {}, start + by);
    };
    const QPoint before = panel.pos();
    drag(view().hintsBar(), view().hintsBar().rect().center(), QPoint(40, 30));
    EXPECT_EQ(panel.pos(), before + QPoint(40, 30));

    const QPoint after = panel.pos();
    drag(view().searchField(), QPoint(20, 10), QPoint(40, 30));
    EXPECT_EQ(panel.pos(), after);
    EXPECT_TRUE(launcher->isVisible());
}

// A section's header ("TODAY") sits at the top of its first row, but a click on it pastes
// nothing and a drag from it moves the launcher; the row below it still pastes.
TEST_F(QuickPasteControllerTest, ASectionHeaderIsBackgroundNotPartOfItsRow) {
    storeTexts({"older", "newest"});
    open(2);
    LauncherListView& list = view().list();
    const QRect row = list.rowRect(0);
    const QPoint header(row.center().x(), list.visualRect(list.model()->index(0, 0)).top() + 4);
    ASSERT_LT(header.y(), row.top());
    const auto writes = pasteboard.writes().size();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, header);
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_EQ(pasteboard.writes().size(), writes);

    QWidget& panel = *launcher->panel();
    const QPoint before = panel.pos();
    // Through the window, as the platform delivers them: the moves go where the press went.
    QWindow* window = panel.windowHandle();
    const QPoint at = list.viewport()->mapTo(&panel, header);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseMove(window, at + QPoint(40, 30));
    // The window followed: the pointer, where it stopped, is over the spot it was taken by.
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    EXPECT_EQ(panel.pos(), before + QPoint(40, 30));
    EXPECT_EQ(pasteboard.writes().size(), writes);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rowRect(0).center());
    EXPECT_FALSE(launcher->isVisible());
    ASSERT_TRUE(waitFor([&] { return test::lastWrittenText(pasteboard) == "newest"; }));
}

TEST_F(QuickPasteControllerTest, AClosedLauncherKeepsItsWindowHiddenWithoutTheKeyboard) {
    launcher->show();
    QPointer<FloatingPanel> panel = launcher->panel();
    launcher->hide();
    EXPECT_EQ(launcher->panel(), nullptr);
    EXPECT_EQ(launcher->view(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(panel.isNull());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->hasKeyboardGrab());
    launcher->show();
    EXPECT_EQ(launcher->panel(), panel.data()) << "opened again in the same window";
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(QuickPasteControllerTest, EveryOpeningStartsCleanWhateverThePreviousOneLeft) {
    storeTexts({"apple 1", "apple 2", "banana", "apple 3", "cherry"});
    open(5);
    // The user narrows the list, picks a category, moves down, opens the palette and the
    // search field's menu, then the launcher closes on them.
    state().chooseCategory(SmartCategory::text);
    type("apple");
    ASSERT_TRUE(waitForRows(3));
    state().moveSelection(2);
    view().list().verticalScrollBar()->setValue(view().list().verticalScrollBar()->maximum());
    state().openPalette();
    ASSERT_TRUE(state().showPalette());
    QPointer<QMenu> menu = new QMenu(&view().searchField());
    menu->addAction(QStringLiteral("Paste"));
    menu->popup(view().searchField().mapToGlobal(QPoint(5, 5)));
    ASSERT_EQ(QApplication::activePopupWidget(), menu.data());
    launcher->hide();
    EXPECT_TRUE(menu.isNull() || !menu->isVisible()) << "the field's menu closes with the launcher";

    storeText("date");  // captured while closed: the next opening reads it
    launcher->show();
    EXPECT_EQ(state().query(), "");
    EXPECT_EQ(view().searchField().text(), "");
    EXPECT_FALSE(view().clearButton().isVisibleTo(&view()));
    EXPECT_EQ(state().category(), std::nullopt);
    EXPECT_FALSE(state().showPalette());
    EXPECT_FALSE(view().palette().isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(test::previews(state().results()), test::previews(controller->recentClips()))
        << "nothing of the last list: the newest clips at once";
    EXPECT_TRUE(view().showsList()) << "no empty state before the first answer";
    ASSERT_TRUE(waitForRows(6));
    EXPECT_EQ(resultPreviews().front(), "date");
    EXPECT_EQ(state().selection(), 0);
    EXPECT_EQ(view().listModel().selection(), 0);
    EXPECT_EQ(view().list().verticalScrollBar()->value(), 0);
    EXPECT_TRUE(searchTakesTheKeys());
    // The keys act on the new opening.
    press(Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return keyboard.pastesPosted() == 1; }));
    EXPECT_EQ(test::lastWrittenText(pasteboard), "date");
}

TEST_F(QuickPasteControllerTest, AnAnswerOrSnippetsOfAClosedOpeningNeverReachTheNextOne) {
    storeTexts({"one", "two"});
    launcher->show();
    type("one");  // its answer and the first snippets load are still on their way
    launcher->hide();
    launcher->show();
    ASSERT_TRUE(waitForRows(2));
    settleFor(50ms);
    EXPECT_EQ(resultPreviews(), (std::vector<std::string>{"two", "one"}));
    EXPECT_EQ(state().query(), "");
}

TEST_F(QuickPasteControllerTest, NothingIsReadWhileClosed) {
    storeTexts({"one"});
    open(1);
    QuickPasteState& closed = state();
    launcher->hide();
    const QUuid token = closed.requestID();
    storeText("two");
    settleFor(50ms);
    EXPECT_EQ(closed.requestID(), token) << "no search for a capture while closed";
    EXPECT_TRUE(closed.results().empty());
}

TEST_F(QuickPasteControllerTest, ChangesWhileClosedAreHonouredOnTheNextOpening) {
    storeTexts({"one"});
    struct Row {
        const char* name;
        std::function<void()> change;
        std::function<void()> check;
    };
    const std::vector<Row> rows{
        {"locked", [&] { controller->lock(); },
         [&] {
             settleFor(50ms);
             EXPECT_TRUE(state().results().empty());
             EXPECT_TRUE(view().showsLockedState()) << "the locked launcher says so";
         }},
        {"unlocked again", [&] { unlock(*controller); }, [&] { EXPECT_TRUE(waitForRows(1)); }},
        {"reduce transparency", [&] { preferences.setReduceTransparency(true); },
         [&] { EXPECT_EQ(launcher->panel()->backdrop(), Backdrop::opaque); }},
        {"transparency again", [&] { preferences.setReduceTransparency(false); },
         [&] { EXPECT_EQ(launcher->panel()->backdrop(), Backdrop::translucent); }},
        {"no compositor", [&] { windowSystem.setCompositor(false); },
         [&] { EXPECT_EQ(launcher->panel()->backdrop(), Backdrop::opaque); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        launcher->show();
        launcher->hide();
        row.change();
        launcher->show();
        ASSERT_TRUE(launcher->isVisible());
        row.check();
        launcher->hide();
    }
}

}  // namespace
}  // namespace tovra
