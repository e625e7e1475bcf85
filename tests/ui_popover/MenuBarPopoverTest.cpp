#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "platform/fake/FakeGlobalPointerClicks.h"
#include "tests/ui_popover/PopoverFixture.h"
#include "ui/popover/ClipListView.h"
#include "ui/popover/MenuBarPopover.h"
#include "ui/popover/MenuSections.h"
#include "ui/popover/SearchField.h"
#include "ui/popover/SymbolButton.h"
#include "ui/surfaces/PanelPlacement.h"

namespace tovra {
namespace {

using test::waitFor;

class MenuBarPopoverTest : public test::PopoverTest {
protected:
    void SetUp() override {
        PopoverTest::SetUp();
        PopoverActions shell = actions();
        shell.dismiss = nullptr;
        popover = std::make_unique<MenuBarPopover>(
            MenuBarPopoverServices{*controller, preferences, windowSystem, &clicks, clock,
                                   [this](const QRect& icon, const QSize& size) {
                                       placedFor = icon;
                                       return QPoint(icon.x() - size.width() / 2, icon.bottom() + 4);
                                   }},
            shell);
    }
    void TearDown() override {
        popover.reset();
        PopoverTest::TearDown();
    }
    // The panel is deleted from the event loop after hiding.
    bool gone() {
        return waitFor([&] { return popover->panel() == nullptr; });
    }

    FakeGlobalPointerClicks clicks;
    std::unique_ptr<MenuBarPopover> popover;
    QRect placedFor;
    const QRect icon{600, 0, 24, 24};
};

TEST_F(MenuBarPopoverTest, ShowsThePopoverUnderTheIconAndTypesIntoItsSearch) {
    storeText("under the icon");
    popover->show(icon);
    ASSERT_NE(popover->panel(), nullptr);
    ASSERT_NE(popover->view(), nullptr);
    EXPECT_EQ(placedFor, icon);
    EXPECT_EQ(popover->panel()->width(), 372);
    EXPECT_EQ(popover->panel()->pos(), QPoint(600 - 186, 27));
    ASSERT_TRUE(waitFor([&] { return popover->view()->displayed().size() == 1; }));
    QTest::keyClicks(popover->view()->searchField()->lineEdit(), "under");
    EXPECT_EQ(popover->view()->searchText(), "under");

    popover->show(icon);  // already up: nothing new
    EXPECT_EQ(popover->view()->searchText(), "under");
}

TEST_F(MenuBarPopoverTest, EscapeAndAnOutsideClickCloseIt) {
    popover->show(icon);
    QTest::keyClick(popover->view()->searchField()->lineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(gone());

    popover->show(icon);
    clicks.press(1, 10, 500);  // somewhere on the desktop
    EXPECT_TRUE(gone());
    // The tray click whose press closed it does not open it again.
    popover->toggle(icon);
    EXPECT_EQ(popover->panel(), nullptr);
}

TEST_F(MenuBarPopoverTest, ToggleOpensAndCloses) {
    popover->toggle(icon);
    ASSERT_NE(popover->panel(), nullptr);
    popover->toggle(icon);
    EXPECT_TRUE(gone());
    popover->toggle(icon);
    EXPECT_NE(popover->panel(), nullptr);
}

TEST_F(MenuBarPopoverTest, FooterLinksCloseThePopoverBeforeTheirSurfaceOpens) {
    storeText("x");
    popover->show(icon);
    ASSERT_TRUE(waitFor([&] { return popover->view()->displayed().size() == 1; }));
    calls = {};
    QWidget* panel = popover->panel();
    bool panelShownWhenLibraryOpened = true;
    PopoverActions shell;
    shell.onLibrary = [&] {
        ++calls.library;
        panelShownWhenLibraryOpened = panel->isVisible();
    };
    popover = std::make_unique<MenuBarPopover>(
        MenuBarPopoverServices{*controller, preferences, windowSystem, &clicks, clock, {}}, shell);
    popover->show(icon);
    panel = popover->panel();
    SymbolButton* library = popover->view()->footer()->button(MenuPresenter::FooterAction::library);
    ASSERT_NE(library, nullptr);
    QTest::mouseClick(library, Qt::LeftButton);
    EXPECT_EQ(calls.library, 1);
    EXPECT_FALSE(panelShownWhenLibraryOpened) << "the popover is gone before the library opens";
    EXPECT_TRUE(gone());
}

// Without a compositor the panel is cut to the popover's rounded shape. Unlocking from the
// locked view makes the popover taller: the window grows with it and so does its shape, so
// the whole list and the footer show (and take clicks).
TEST_F(MenuBarPopoverTest, AfterUnlockingTheWindowAndItsShapeGrowToTheWholeList) {
    for (int i = 0; i < 12; ++i) storeText("clip " + std::to_string(i));
    windowSystem.setCompositor(false);
    controller->lock();
    popover->show(icon);
    QWidget* panel = popover->panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(popover->view()->lockedView()->isVisibleTo(panel));
    const auto shapeCovers = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect shape = panel->mask().boundingRect();
        return panel->size() == popover->view()->size() && shape.top() == 0 && shape.bottom() == panel->height() - 1;
    };
    ASSERT_TRUE(waitFor(shapeCovers)) << "the locked popover is shaped to its size";
    const int lockedHeight = panel->height();

    QTest::mouseClick(popover->view()->lockedView()->unlockButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return controller->isUnlocked() && popover->view()->displayed().size() == 12; }));
    ASSERT_TRUE(waitFor([&] { return panel->height() > lockedHeight; }));
    EXPECT_EQ(panel->height(), popover->view()->sizeHint().height());
    EXPECT_TRUE(waitFor(shapeCovers)) << "the shape is " << panel->mask().boundingRect().height()
                                      << " high in a window of " << panel->height();
    // The footer's buttons and the last row lie inside the shape.
    const QRegion shape = panel->mask();
    for (MenuPresenter::FooterAction action : popover->view()->footer()->actions()) {
        SymbolButton* button = popover->view()->footer()->button(action);
        EXPECT_TRUE(shape.contains(button->mapTo(panel, button->rect().center()))) << int(action);
    }
    const auto rows = popover->view()->list()->visibleRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(shape.contains(rows.back()->mapTo(panel, QPoint(20, 4))));

    // And back: locking shrinks window and shape alike.
    controller->lock();
    EXPECT_TRUE(waitFor([&] { return panel->height() == lockedHeight; }));
    EXPECT_TRUE(waitFor(shapeCovers));
}

// At a tray icon at the bottom of a 768-px screen the popover sits above the icon. Whatever
// changes its height (the unlock from its locked view, a lock) places it against the icon
// again: it grows upwards, its bottom stays above the icon and all of it on the screen.
TEST_F(MenuBarPopoverTest, PlacedAgainstItsIconAgainWheneverItsHeightChanges) {
    for (int i = 0; i < 12; ++i) storeText("clip " + std::to_string(i));
    const QRect available(0, 0, 1366, 744);  // a 24-px panel at the bottom holds the tray
    const QRect bottomIcon(1300, 744, 24, 24);
    popover = std::make_unique<MenuBarPopover>(
        MenuBarPopoverServices{*controller, preferences, windowSystem, &clicks, clock,
                               [available](const QRect& icon, const QSize& size) { return popoverOrigin(icon, available, size); }},
        PopoverActions{});
    const auto besideIcon = [&](QWidget* panel) {
        return panel->pos() == popoverOrigin(bottomIcon, available, panel->size()) &&
               panel->geometry().bottom() < bottomIcon.top() && available.contains(panel->geometry());
    };
    controller->lock();
    popover->show(bottomIcon);
    QWidget* panel = popover->panel();
    ASSERT_NE(panel, nullptr);
    const int lockedHeight = panel->height();
    EXPECT_TRUE(besideIcon(panel)) << panel->y() << " + " << panel->height();

    QTest::mouseClick(popover->view()->lockedView()->unlockButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return controller->isUnlocked() && popover->view()->displayed().size() == 12; }));
    ASSERT_TRUE(waitFor([&] { return panel->height() > lockedHeight; }));
    EXPECT_TRUE(waitFor([&] { return besideIcon(panel); })) << "the unlocked popover spans " << panel->y() << " to "
                                                            << panel->geometry().bottom();

    controller->lock();
    ASSERT_TRUE(waitFor([&] { return panel->height() == lockedHeight; }));
    EXPECT_TRUE(besideIcon(panel)) << "the locked popover spans " << panel->y() << " to " << panel->geometry().bottom();
}

// A click on a row's hover button, in a row's menu or on the list's scroll bar leaves the
// keyboard with the search field: what the user types next lands there.
TEST_F(MenuBarPopoverTest, ClicksInTheListLeaveTheTypingToTheSearchField) {
    preferences.setReduceMotion(true);
    for (int i = 0; i < 12; ++i) storeText("clip " + std::to_string(i));
    popover->show(icon);
    QWidget* panel = popover->panel();
    TovraMenuView* view = popover->view();
    ASSERT_TRUE(waitFor([&] { return view->displayed().size() == 12; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QLineEdit* search = view->searchField()->lineEdit();
    ASSERT_EQ(panel->focusWidget(), search);
    // Pressed where the window system delivers it: to the panel's window, at a widget's place.
    const auto clickOn = [&](QWidget* widget, QPoint local, Qt::MouseButton button) {
        const QPoint at = widget->mapTo(panel, local);
        QTest::mousePress(panel->windowHandle(), button, {}, at);
        QTest::mouseRelease(panel->windowHandle(), button, {}, at);
    };
    const struct {
        const char* what;
        std::function<void()> click;
    } cases[] = {
        {"a row's copy button",
         [&] {
             ClipRowView* row = view->list()->visibleRows().front();
             row->setHovering(true);
             SymbolButton* copy = row->hoverButtons().front();
             ASSERT_TRUE(copy->isVisible());
             clickOn(copy, copy->rect().center(), Qt::LeftButton);
         }},
        {"a row's menu, closed again",
         [&] {
             ClipRowView* row = view->list()->visibleRows().at(1);
             clickOn(row, QPoint(60, row->height() / 2), Qt::RightButton);
             ASSERT_TRUE(waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
             QApplication::activePopupWidget()->close();
         }},
        {"the list's scroll bar",
         [&] {
             QScrollBar* bar = view->list()->verticalScrollBar();
             ASSERT_TRUE(bar->isVisible());
             clickOn(bar, QPoint(bar->width() / 2, bar->height() - 4), Qt::LeftButton);
         }},
    };
    for (const auto& c : cases) {
        view->setSearchText(QString());
        c.click();
        EXPECT_EQ(panel->focusWidget(), search)
            << c.what << " gave the focus to " << (panel->focusWidget() ? panel->focusWidget()->metaObject()->className() : "none");
        QTest::keyClick(panel->windowHandle(), Qt::Key_C);
        QTest::keyClick(panel->windowHandle(), Qt::Key_L);
        EXPECT_EQ(view->searchText(), "cl") << c.what;
    }
}

}  // namespace
}  // namespace tovra
