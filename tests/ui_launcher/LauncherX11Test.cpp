// The launcher on the real X11 services: Shift+Super+V opens it over another program's
// focused text field, typing narrows the list while that field keeps the X focus, Return
// pastes the chosen clip into the field and the keyboard is free again. Waits are for
// conditions with a deadline; every helper process is killed at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

#include <memory>

#include "platform/linux/X11KeyGrabber.h"
#include "tests/app_e2e/X11SurfaceFixture.h"
#include "ui/clip/PanelQuickLookCenter.h"
#include "ui/launcher/LauncherClipViews.h"
#include "ui/launcher/QuickPasteController.h"

namespace tovra {
namespace {

using test::ChildProcess;
using test::waitUntil;

class LauncherX11Test : public test::X11SurfaceFixture {
protected:
    void SetUp() override {
        X11SurfaceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        grabber = std::make_unique<X11KeyGrabber>("xcb");
        preferences.setReduceMotion(true);
        views = std::make_unique<LauncherClipViews>(*controller, *settings, preferences, *windowSystem, clicks.get(),
                                                    QString::fromStdString((dir / "thumbnails").string()));
        quickLookPanel = std::make_unique<PanelQuickLookCenter>(views->context());
        launcher = std::make_unique<QuickPasteController>(
            LauncherServices{views->context(), [this](const Clip& clip, const QWidget* from) { quickLookPanel->show(clip, from); }});
        // The shell's wiring of the quickPaste shortcut, with its default binding.
        const KeyGrabResult grab = grabber->grab(KeyChord{Qt::Key_V, shiftModifier | superModifier}, [this] {
            launcher->isVisible() ? launcher->hide() : launcher->show();
        });
        ASSERT_EQ(grab.error, KeyGrabError::none);
    }

    void TearDown() override {
        launcher.reset();
        quickLookPanel.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        views.reset();
        grabber.reset();
        X11SurfaceFixture::TearDown();
    }

    // The text field of another program in front, and the unlocked vault.
    ChildProcess& startEditorAndUnlock() {
        ChildProcess& editor = startEditor();
        unlock();
        return editor;
    }

    // Presses the shortcut and waits until the launcher holds the keyboard with its list.
    void openByShortcut(std::size_t rows) {
        xdotool({"key", "--clearmodifiers", "shift+super+v"});
        ASSERT_TRUE(waitUntil([&] { return launcher->isVisible(); }, kDeadline)) << "the shortcut did not open it";
        ASSERT_TRUE(waitUntil([&] { return launcher->panel() && launcher->panel()->hasKeyboardGrab(); }, kDeadline))
            << "no keyboard grab";
        ASSERT_TRUE(waitUntil([&] { return launcher->view()->state().results().size() == rows; }, kDeadline));
    }

    std::unique_ptr<X11KeyGrabber> grabber;
    std::unique_ptr<LauncherClipViews> views;
    std::unique_ptr<PanelQuickLookCenter> quickLookPanel;
    std::unique_ptr<QuickPasteController> launcher;
};

TEST_F(LauncherX11Test, TypingNarrowsAndReturnPastesIntoTheFieldThatKeptTheFocus) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    ChildProcess& editor = startEditorAndUnlock();
    ASSERT_FALSE(HasFailure());
    copyElsewhere("apple pie");
    copyElsewhere("banana split");
    copyElsewhere("cherry tart");

    openByShortcut(3);
    EXPECT_TRUE(isFront(editor)) << "the launcher took the focus";
    EXPECT_EQ(controller->pasteTarget()->processID, editor.pid());

    xdotool({"type", "--delay", "20", "banana"});
    ASSERT_TRUE(waitUntil([&] { return launcher->view() && launcher->view()->state().query() == "banana"; }, kDeadline))
        << "typing did not reach the launcher";
    ASSERT_TRUE(waitUntil([&] { return launcher->view()->state().results().size() == 1; }, kDeadline));
    EXPECT_EQ(launcher->view()->state().results()[0].preview, "banana split");
    EXPECT_FALSE(editor.hasLine([](const QString& line) { return line.contains("banana"); })) << "keys leaked to the field";

    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return !launcher->isVisible(); }, kDeadline));
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text banana split"; }))
        << "the field never received the paste";

    // The keyboard is free again: typing reaches the field.
    xdotool({"type", "--delay", "20", "!"});
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text banana split!"; }))
        << "the keyboard stayed grabbed";
}

// The second shortcut, pressed while the launcher holds the keyboard, is the shell's to route:
// the program's end-to-end test covers it.
TEST_F(LauncherX11Test, AnOutsideClickClosesItAndTheShortcutOpensItAgain) {
    startEditorAndUnlock();
    ASSERT_FALSE(HasFailure());
    copyElsewhere("one");

    openByShortcut(1);
    // The launcher sits in the middle of the screen, so the screen's corner is outside it. Qt's
    // idea of its frame can be the spot it had before the server placed it (the top-left corner).
    const QPoint outside = QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(5, 5);
    xdotool({"mousemove", QString::number(outside.x()), QString::number(outside.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return !launcher->isVisible(); }, kDeadline)) << "an outside click did not close it";

    // Once closed, the global shortcut opens it again.
    openByShortcut(1);
}

TEST_F(LauncherX11Test, QuickLookBorrowsTheKeyboardAndGivesItBack) {
    ChildProcess& editor = startEditorAndUnlock();
    ASSERT_FALSE(HasFailure());
    copyElsewhere("looked at");
    copyElsewhere("newest");

    openByShortcut(2);
    launcher->view()->state().moveSelection(+1);
    xdotool({"key", "ctrl+y"});
    ASSERT_TRUE(waitUntil([&] { return quickLookPanel->isOpen() && quickLookPanel->panel()->hasKeyboardGrab(); }, kDeadline))
        << "the preview never took the keyboard";
    EXPECT_TRUE(waitUntil([&] { return quickLookPanel->view()->displayedText() == "looked at"; }, kDeadline))
        << "not the selected clip: " << quickLookPanel->view()->displayedText().toStdString();
    EXPECT_TRUE(launcher->isVisible()) << "Quick Look leaves the launcher open beneath";
    EXPECT_FALSE(launcher->panel()->hasKeyboardGrab());

    // Escape closes the preview only; the launcher takes the keyboard back and typing reaches it.
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return !quickLookPanel->isOpen(); }, kDeadline));
    ASSERT_TRUE(waitUntil([&] { return launcher->panel() && launcher->panel()->hasKeyboardGrab(); }, kDeadline))
        << "the keyboard did not come back";
    EXPECT_TRUE(launcher->isVisible());
    xdotool({"type", "--delay", "20", "new"});
    ASSERT_TRUE(waitUntil([&] { return launcher->view()->state().query() == "new"; }, kDeadline));
    EXPECT_FALSE(editor.hasLine([](const QString& line) { return line.startsWith("text n"); })) << "keys leaked to the field";

    // Return in the preview pastes the clip it shows: the launcher closes with it and the clip
    // lands in the field.
    launcher->view()->searchField().clear();
    ASSERT_TRUE(waitUntil([&] { return launcher->view()->state().results().size() == 2; }, kDeadline));
    xdotool({"key", "ctrl+y"});
    ASSERT_TRUE(waitUntil([&] { return quickLookPanel->isOpen() && quickLookPanel->panel()->hasKeyboardGrab(); }, kDeadline));
    ASSERT_TRUE(waitUntil([&] { return !quickLookPanel->view()->displayedText().isEmpty(); }, kDeadline));
    const QString previewed = quickLookPanel->view()->displayedText();
    xdotool({"key", "Return"});
    ASSERT_TRUE(editor.waitForLine([&](const QString& line) { return line == QStringLiteral("text ") + previewed; }))
        << "no paste of \"" << previewed.toStdString() << "\" in the field: " << editor.standardOutput().toStdString();
    EXPECT_FALSE(launcher->isVisible());
    EXPECT_FALSE(quickLookPanel->isOpen());
}

}  // namespace
}  // namespace tovra
