// The panic-wipe shortcut through the shell's real shortcut table (over a fake key grabber):
// it asks first in a non-modal-loop alert, wipes only on "Wipe Everything", and a second press
// while the alert is up does not stack another one.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "app/AppDelegate.h"
#include "app/ShellInput.h"
#include "platform/fake/FakeKeyboardHold.h"
#include "platform/fake/FakeKeyGrabber.h"
#include "platform/fake/FakePointerSource.h"
#include "tests/app/RecordingOwners.h"
#include "tests/controller/ControllerHarness.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

// A binding the user recorded for the panic wipe (it has no default).
constexpr const char* kWipeBinding = "Ctrl+Alt+Meta+W";

// Joins a real controller, delegate and ShellInput over fake keys, keyboard hold and pointer, so
// that one fake key press travels the whole way to the alert and to the vault on disk. The harness
// base supplies the settings, clock, scheduler and folders.
class PanicWipeConfirmationTest : public ::testing::Test, protected test::ControllerHarness {
protected:
    void SetUp() override {
        // Recorded before the input starts: with no default binding, the press in
        // pressWipeShortcut() would have no combination to match.
        settings.setShortcutBinding(QStringLiteral("panicWipe"), QString::fromLatin1(kWipeBinding));
        controller = make();
        delegate = std::make_unique<AppDelegate>(AppDelegateDependencies{
            .controller = *controller,
            .settings = settings,
            .quickLook = quickLook,
            .surfaces = surfaces.factories(),
            .arguments = arguments,
            .previewSurface = {},
            .terminate = [] {},
            .startShortcutsAndHover = {},
        });
        input = std::make_unique<ShellInput>(settings, scheduler, clock, keys, hold, pointer);
        input->start(*delegate);
        // The vault needs something to lose. One clip is copied here, and vaultIsIntact() later
        // looks for exactly that one.
        unlock(*controller);
        copyAndWaitForToast("kept unless the wipe is confirmed");
        ASSERT_EQ(controller->recentClips().size(), 1u);
    }

    // Taken down in the reverse of the order in SetUp: the input was started on the delegate, and
    // the delegate was built on the controller, so each goes before the object it was given.
    void TearDown() override {
        input.reset();
        delegate.reset();
        controller.reset();
    }

    // The user presses the recorded combination; the shortcut acts from the event loop.
    void pressWipeShortcut() {
        const auto chord = ShortcutBindings::chordFor(QKeySequence::fromString(kWipeBinding));
        ASSERT_TRUE(chord);
        ASSERT_TRUE(keys.pressAndRelease(*chord));
        // Waits only until some alert is there. On a second press the first alert already
        // satisfies this at once, so a test for stacking must let the event loop run on
        // afterwards.
        ASSERT_TRUE(test::waitFor([&] { return delegate->panicWipeAlert() != nullptr; }));
    }

    // Counts message boxes among all top-level widgets of the application and does not ask the
    // delegate, which knows one alert only; a second box it had lost track of would still be
    // counted.
    static int visibleAlerts() {
        int count = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(window) && window->isVisible()) ++count;
        }
        return count;
    }

    // Needs an alert to be up, since it reads the delegate's alert without a null check. The title
    // must match in full; nullptr means that no button carries it.
    QAbstractButton* button(const QString& title) const {
        for (QAbstractButton* candidate : delegate->panicWipeAlert()->buttons()) {
            if (candidate->text() == title) return candidate;
        }
        return nullptr;
    }

    // Checks memory and disk together: still unlocked, still the one clip from SetUp, and the
    // database file still in its folder.
    bool vaultIsIntact() {
        return controller->isUnlocked() && controller->recentClips().size() == 1 && fs::exists(vaultDirectory() / "vault.sqlite");
    }

    FakeKeyGrabber keys;
    FakeKeyboardHold hold;
    FakePointerSource pointer;
    test::RecordingSurfaces surfaces;
    std::unique_ptr<ClipboardController> controller;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<ShellInput> input;
};

TEST_F(PanicWipeConfirmationTest, TheShortcutAsksWithTheAlertsTextsAndASecondPressDoesNotStackAnother) {
    pressWipeShortcut();
    QMessageBox* alert = delegate->panicWipeAlert();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    EXPECT_EQ(alert->text(), "Panic-wipe Tovra?");
    EXPECT_EQ(alert->informativeText(),
              "This permanently destroys your entire encrypted history and its keys. This cannot be undone.");
    // "Wipe Everything" first and the default, then "Cancel".
    ASSERT_EQ(alert->buttons().size(), 2);
    // Return therefore answers with the wipe, while Escape goes to "Cancel"; the two roles below
    // tell accepting from rejecting.
    EXPECT_EQ(alert->defaultButton(), button("Wipe Everything"));
    EXPECT_EQ(alert->escapeButton(), button("Cancel"));
    EXPECT_EQ(alert->buttonRole(button("Wipe Everything")), QMessageBox::AcceptRole);
    EXPECT_EQ(alert->buttonRole(button("Cancel")), QMessageBox::RejectRole);
    EXPECT_TRUE(vaultIsIntact()) << "asking wipes nothing";

    // The first alert's address was kept above, so the comparison below shows that the second
    // press neither replaced it nor added to it.
    pressWipeShortcut();
    QApplication::processEvents();
    EXPECT_EQ(delegate->panicWipeAlert(), alert) << "the same alert";
    EXPECT_EQ(visibleAlerts(), 1);
    button("Cancel")->click();
    // The alert is let go from the event loop and not necessarily inside click(), hence the wait
    // before counting the boxes again.
    ASSERT_TRUE(test::waitFor([&] { return delegate->panicWipeAlert() == nullptr; }));
    EXPECT_EQ(visibleAlerts(), 0);
}

// The three answers run one after another on the same vault, so each round also relies on the one
// before having left it whole.
TEST_F(PanicWipeConfirmationTest, AnyAnswerButWipeEverythingLeavesTheVaultAsItWas) {
    struct Case {
        const char* how;
        std::function<void(QMessageBox&)> answer;
    };
    const std::vector<Case> cases{
        {"Cancel", [this](QMessageBox&) { button("Cancel")->click(); }},
        {"Escape", [](QMessageBox& alert) { QTest::keyClick(&alert, Qt::Key_Escape); }},
        {"closing the window", [](QMessageBox& alert) { alert.close(); }},
    };
    for (const Case& c : cases) {
        pressWipeShortcut();
        c.answer(*delegate->panicWipeAlert());
        ASSERT_TRUE(test::waitFor([&] { return delegate->panicWipeAlert() == nullptr; })) << c.how;
        // A wipe would lock at once; give one started by mistake the chance to show.
        QApplication::processEvents();
        ASSERT_TRUE(test::settle(controller->query("", std::nullopt)));
        EXPECT_TRUE(vaultIsIntact()) << c.how;
        EXPECT_NE(controller->status(), "Vault wiped.") << c.how;
        // The database alone is not enough: its keys must survive too, or the history could not be
        // decrypted any more.
        EXPECT_FALSE(fs::is_empty(dir / "keystore")) << c.how;
    }
}

TEST_F(PanicWipeConfirmationTest, WipeEverythingRunsTheControllersPanicWipe) {
    pressWipeShortcut();
    button("Wipe Everything")->click();
    // Waits for the controller's status and not for the alert to go, because the wipe may still be
    // running when the click returns. The checks after it are the opposite of vaultIsIntact(),
    // plus the emptied key store.
    ASSERT_TRUE(test::waitFor([&] { return controller->status() == "Vault wiped."; })) << controller->status().toStdString();
    EXPECT_EQ(delegate->panicWipeAlert(), nullptr);
    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_TRUE(controller->recentClips().empty());
    EXPECT_FALSE(fs::exists(vaultDirectory() / "vault.sqlite"));
    EXPECT_TRUE(fs::is_empty(dir / "keystore"));
}

}  // namespace
}  // namespace tovra
