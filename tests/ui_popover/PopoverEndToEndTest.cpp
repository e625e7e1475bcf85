// The popover on a real X server with a window manager: opened while another program has the
// focus, typed text lands in its search field (through its keyboard grab), and a click on a
// row pastes the clip into that program's focused line edit. Waits are for conditions with a
// deadline; every helper process is killed at the end.
#include <QCursor>
#include <QScreen>

#include "tests/app_e2e/X11SurfaceFixture.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/popover/ClipListView.h"
#include "ui/popover/MenuBarPopover.h"
#include "ui/popover/SearchField.h"

namespace tovra {
namespace {

using test::ChildProcess;
using test::waitUntil;

class PopoverEndToEndTest : public test::X11SurfaceFixture {
protected:
    void SetUp() override {
        X11SurfaceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        popover = std::make_unique<MenuBarPopover>(
            MenuBarPopoverServices{*controller, preferences, *windowSystem, clicks.get(), clock,
                                   [](const QRect&, const QSize& size) {
                                       const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
                                       return QPoint(area.right() - size.width() - 8, area.top() + 8);
                                   }},
            PopoverActions{});
    }

    void TearDown() override {
        popover.reset();
        X11SurfaceFixture::TearDown();
    }

    std::unique_ptr<MenuBarPopover> popover;
};

TEST_F(PopoverEndToEndTest, TypingSearchesAndARowClickPastesIntoTheProgramInFront) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    ChildProcess& editor = startEditor();
    ASSERT_FALSE(HasFailure());
    unlock();
    ASSERT_FALSE(HasFatalFailure());
    copyElsewhere("stored in the vault");
    copyElsewhere("copied later");

    popover->show(QRect());
    ASSERT_NE(popover->view(), nullptr);
    TovraMenuView& view = *popover->view();
    ASSERT_TRUE(controller->pasteTarget());
    EXPECT_EQ(controller->pasteTarget()->processID, editor.pid()) << "opening remembers the program in front";
    auto* panel = static_cast<FloatingPanel*>(popover->panel());
    ASSERT_TRUE(waitUntil([&] { return panel->hasKeyboardGrab() || panel->fellBackToActivation(); }, kDeadline));

    // Typing goes to the popover's search field.
    xdotool({"type", "--delay", "20", "stored"});
    ASSERT_TRUE(waitUntil([&] { return view.searchText() == "stored"; }, kDeadline))
        << "typed: " << view.searchText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return view.displayed().size() == 1 && !view.isReloading(); }, kDeadline));
    // The remaining row glides into the first place; it is clicked where it comes to rest.
    ASSERT_TRUE(waitUntil([&] { return !view.list()->isMoving(); }, kDeadline));
    EXPECT_EQ(view.displayed().front().preview, "stored in the vault");

    // A click on the row pastes into the editor, which had the focus before.
    const auto rows = view.list()->visibleRows();
    ASSERT_EQ(rows.size(), 1u);
    const QPoint target = rows.front()->mapToGlobal(QPoint(80, rows.front()->height() / 2));
    xdotool({"mousemove", QString::number(target.x()), QString::number(target.y())});
    ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == target; }, kDeadline));
    xdotool({"click", "1"});
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text stored in the vault"; }))
        << "the editor never received the paste";
    EXPECT_EQ(popover->panel(), nullptr) << "the paste closed the popover";
}

}  // namespace
}  // namespace tovra
