// The controller on the real X11 services: a clip captured from the clipboard is pasted back
// into the focused line edit of another process. Waits are for conditions with a deadline;
// every helper process is killed at the end.
#include "tests/app_e2e/X11ControllerFixture.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/linux/X11WindowSystem.h"
#include "ui/chrome/FloatingPanel.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::waitUntil;

class ControllerPasteEndToEndTest : public test::X11ControllerFixture {};

TEST_F(ControllerPasteEndToEndTest, AStoredClipIsPastedIntoTheFocusedFieldOfAnotherProgram) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    ChildProcess& editor = startEditor();
    ASSERT_FALSE(HasFailure());
    unlock();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(controller->isCapturing());

    copyElsewhere("stored in the vault");
    copyElsewhere("copied later");
    Clip stored;
    for (const Clip& clip : controller->recentClips()) {
        if (clip.preview == "stored in the vault") stored = clip;
    }
    ASSERT_NE(stored.id, 0);

    controller->rememberPasteTarget();
    ASSERT_TRUE(controller->pasteTarget());
    EXPECT_EQ(controller->pasteTarget()->processID, editor.pid());

    const std::size_t clipsBefore = controller->recentClips().size();
    const std::size_t toastsBefore = toasts.shown.size();  // the captures' own toasts are there already
    controller->paste(stored);
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text stored in the vault"; }))
        << "the line edit never received the paste";
    ASSERT_TRUE(waitUntil([&] { return toasts.shown.size() > toastsBefore; }, kDeadline)) << "no toast for the paste";
    ASSERT_EQ(toasts.shown.size(), toastsBefore + 1);
    EXPECT_EQ(toasts.shown.back().message, "Pasted");
    EXPECT_EQ(toasts.shown.back().systemImage, "checkmark.circle.fill");
    // The program's own write was not captured again.
    EXPECT_EQ(controller->recentClips().size(), clipsBefore);
}

// While a panel of the program holds the keyboard (one opened during a paste stack, say), a
// paste keystroke would type the clip into that panel: none is posted, and no "Pasted" is told.
// Once the panel is gone the same paste reaches the program in front.
TEST_F(ControllerPasteEndToEndTest, NoKeystrokeGoesOutWhileAPanelOfTheProgramHoldsTheKeyboard) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    keyboard->setKeyboardHeldHere(&FloatingPanel::programHoldsKeyboard);
    ChildProcess& editor = startEditor();
    ASSERT_FALSE(HasFailure());
    unlock();
    ASSERT_FALSE(HasFatalFailure());
    copyElsewhere("meant for the editor");
    const Clip stored = controller->recentClips().at(0);
    controller->rememberPasteTarget();
    ASSERT_TRUE(controller->pasteTarget());

    X11WindowSystem windowSystem(x11);
    FakeAccessibilityPreferences preferences;
    FloatingPanel panel(preferences, windowSystem, FloatingPanel::Role::keyboard);
    panel.setGeometry(100, 100, 400, 80);
    auto* field = new QLineEdit(&panel);
    (new QVBoxLayout(&panel))->addWidget(field);
    field->setFocus();
    panel.present();
    ASSERT_TRUE(waitUntil([&] { return panel.hasKeyboardGrab(); }, kDeadline));
    EXPECT_TRUE(FloatingPanel::programHoldsKeyboard());
    ASSERT_TRUE(isFront(editor)) << "the panel took the focus instead of the keyboard";

    std::size_t toastsBefore = toasts.shown.size();
    controller->paste(stored);
    ASSERT_TRUE(waitUntil([&] { return toasts.shown.size() > toastsBefore; }, kDeadline)) << "no toast for the paste";
    EXPECT_EQ(toasts.shown.back().message, "Copied \u2014 select your app and press Ctrl+V");
    EXPECT_EQ(field->text(), "") << "the keystroke reached the panel";

    panel.hide();
    EXPECT_FALSE(FloatingPanel::programHoldsKeyboard());
    toastsBefore = toasts.shown.size();
    controller->paste(stored);
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text meant for the editor"; }))
        << "the line edit never received the paste";
    ASSERT_TRUE(waitUntil([&] { return toasts.shown.size() > toastsBefore; }, kDeadline));
    EXPECT_EQ(toasts.shown.back().message, "Pasted");
    EXPECT_FALSE(editor.hasLine([](const QString& line) { return line.startsWith("text ") && line != "text meant for the editor"; }));
}

// xterm pastes neither the clipboard nor on Ctrl+Shift+V: the text must arrive through
// PRIMARY and Shift+Insert. The terminal runs a shell that writes the line it reads to a file.
TEST_F(ControllerPasteEndToEndTest, AStoredClipIsPastedIntoXterm) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    const QFuture<void> unlocked = controller->unlockAndStart();
    ASSERT_TRUE(waitUntil([&] { return unlocked.isFinished(); }, kDeadline));
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    copyElsewhere("typed into xterm\n");
    const Clip stored = controller->recentClips().at(0);

    const fs::path arrived = dir / "arrived";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, folder] : {std::pair{"HOME", "home"}, {"XDG_CONFIG_HOME", "config"},
                                       {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"}}) {
        fs::create_directories(dir / folder);
        environment.insert(name, QString::fromStdString((dir / folder).string()));
    }
    helpers.push_back(std::make_unique<ChildProcess>(
        "xterm",
        QStringList{"-class", "XTerm", "-e", "sh", "-c", "IFS= read -r line; printf %s \"$line\" > \"$1\"", "sh",
                    QString::fromStdString(arrived.string())},
        environment, kDeadline));
    ChildProcess& xterm = *helpers.back();
    ASSERT_TRUE(xterm.started());
    std::optional<RunningApplication> front;
    ASSERT_TRUE(waitUntil([&] {
        front = frontmost->frontmostApplication();
        return front && front->source.bundleID == "XTerm";
    }, kDeadline)) << "xterm never came to the front";
    controller->rememberPasteTarget();
    ASSERT_EQ(controller->pasteTarget(), front);

    const std::size_t toastsBefore = toasts.shown.size();
    controller->paste(stored);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(arrived) && xterm.finished(); }, kDeadline))
        << "nothing arrived in xterm";
    std::ifstream in(arrived);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "typed into xterm");
    ASSERT_TRUE(waitUntil([&] { return toasts.shown.size() > toastsBefore; }, kDeadline));
    EXPECT_EQ(toasts.shown.back().message, "Pasted");
}

}  // namespace
}  // namespace tovra
