// The Security tab against the real controller and key manager.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "crypto/ResilientKeyProtector.h"
#include "platform/fake/FakeSecureEnclave.h"
#include "tests/ui_settings/SettingsFixture.h"
#include "ui/settings/SecurityPresenter.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/SecuritySettings.h"

namespace tovra::test {
namespace {

// Drives the settings window's Security tab through its widgets and checks each outcome where it
// counts: in what the tab shows, in what the controller reports, and in what the settings or the
// key manager hold. A test first puts the vault, the settings and the key protector into the
// wanted state and then calls open(), because the window is built over whatever controller exists
// at that moment. Work the tab starts finishes later, so results are awaited with settle() or
// waitFor() before they are checked.
class SecurityTab : public SettingsFixture {
protected:
    // The tab belongs to the window kept in win, so the returned pointer is good only as long as
    // that window lives. A second call replaces the window and ends the earlier pointer.
    SecuritySettings* open() {
        win = window();
        win->view()->setCurrentTab(SettingsView::Tab::security);
        return win->view()->security();
    }
    void type(SecuritySettings* tab, const QString& passphrase, const QString& confirm) {
        tab->passphraseField()->setText(passphrase);
        tab->confirmField()->setText(confirm);
    }
    // Being a member of the derived class, the window is destroyed before the fixture's
    // controller, settings and shortcut layer, to which it holds references.
    std::unique_ptr<SettingsWindow> win;
};

TEST_F(SecurityTab, PassphraseRulesDecideBeforeAnythingIsStored) {
    unlock();
    SecuritySettings* tab = open();
    // One visible character made of two code points. Eight of them are 16 code points but 8
    // characters, which just meets the minimum the rows below probe with 7 and 8 digits.
    const QString e = QStringLiteral("e\u0301");
    struct Case {
        QString passphrase;
        QString confirm;
        const char* message;
        // True on the refused rows, where the user can correct what was typed; a set that went
        // through empties both fields.
        bool fieldsKept;
    };
    // All rows run on the same tab, each overwriting what the one before left. A passphrase that
    // is too short and one that differs from its confirmation give the same message. The last row
    // spells its two fields differently, composed and decomposed, and they still count as equal.
    const Case cases[] = {
        {"1234567", "1234567", SecurityPresenter::mismatchMessage, true},
        {"12345678", "12345679", SecurityPresenter::mismatchMessage, true},
        {"12345678", "", SecurityPresenter::mismatchMessage, true},
        {e.repeated(8), e.repeated(8), SecurityPresenter::setMessage, false},
        {QStringLiteral("r\u00E9sum\u00E9 ok"), QStringLiteral("re\u0301sume\u0301 ok"), SecurityPresenter::setMessage, false},
    };
    for (const Case& c : cases) {
        type(tab, c.passphrase, c.confirm);
        ASSERT_TRUE(tab->setButton()->isEnabled());  // neither the length nor the confirmation disables it
        // A refusal settles as well, so this wait holds for every row and a task that never
        // finishes stops the test here.
        ASSERT_TRUE(settle(tab->setRecoveryPassphrase()));
        EXPECT_EQ(tab->message(), QString::fromUtf8(c.message)) << c.passphrase.toStdString();
        EXPECT_EQ(tab->passphraseField()->text().isEmpty(), !c.fieldsKept) << c.passphrase.toStdString();
        // The row with an empty confirmation keeps its fields, yet this one is empty because
        // nothing was typed: !true || true expects an empty text.
        EXPECT_EQ(tab->confirmField()->text().isEmpty(), !c.fieldsKept || c.confirm.isEmpty());
    }
    // The record is made from the first field exactly as typed.
    auto keys = harness.keyManager();
    // The composed spelling is the one typed in the first field of the last row. get() waits for
    // the attempt and brings a failure out as an exception, which is what the check looks for.
    EXPECT_NO_THROW(keys->unlockWithRecoveryPassphrase("r\u00E9sum\u00E9 ok").get());
}

// Set from the keyboard, the button turns off with the fields emptied: the keyboard goes back
// to the passphrase field, not on to the panic-wipe button.
TEST_F(SecurityTab, TheKeyboardGoesBackToThePassphraseOnceItIsSet) {
    unlock();
    SecuritySettings* tab = open();
    tab->window()->activateWindow();
    // A widget has the keyboard focus only in the active window, so without this wait the focus
    // checks below could fail whatever the tab does.
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab->window()));
    type(tab, QStringLiteral("long enough"), QStringLiteral("long enough"));
    // The focus sits on the very button that is about to be disabled. Qt moves the focus of a
    // widget being disabled on to another one, so the tab has to choose the passphrase field
    // itself.
    tab->setButton()->setFocus();
    ASSERT_TRUE(tab->setButton()->hasFocus());
    ASSERT_TRUE(settle(tab->setRecoveryPassphrase()));
    EXPECT_FALSE(tab->setButton()->isEnabled());
    EXPECT_TRUE(tab->passphraseField()->hasFocus());
    EXPECT_FALSE(tab->wipeButton()->hasFocus());
}

TEST_F(SecurityTab, AFailedSetEmptiesBothFieldsWithTheFailureText) {
    SecuritySettings* tab = open();  // the vault is locked: the key manager holds no key
    EXPECT_FALSE(tab->setButton()->isEnabled());
    type(tab, QStringLiteral("long enough"), QStringLiteral("long enough"));
    // Called directly, so the outcome does not hang on the button's state. The two texts match and
    // have 11 characters, so they pass the rules and the failure comes from the key manager.
    // Unlike a mismatch, it does not leave the passphrase standing in the fields.
    ASSERT_TRUE(settle(tab->setRecoveryPassphrase()));
    EXPECT_EQ(tab->message(), QString::fromUtf8(SecurityPresenter::setFailedMessage));
    EXPECT_TRUE(tab->passphraseField()->text().isEmpty());
    EXPECT_TRUE(tab->confirmField()->text().isEmpty());
}

TEST_F(SecurityTab, ASecondFlipWhileOneIsPendingIsIgnored) {
    unlock();
    SecuritySettings* tab = open();
    ASSERT_TRUE(tab->requireToggle()->isEnabled());
    // click() returns while the change is still running, so the pending state can be checked right
    // below without a wait in between.
    tab->requireToggle()->click();  // asks for "on"
    EXPECT_TRUE(tab->changingAuth());
    EXPECT_FALSE(tab->requireToggle()->isEnabled());
    EXPECT_FALSE(tab->requireToggle()->isChecked());  // the flip alone changes nothing shown
    // Goes past the disabled toggle straight to the method, which has to refuse by itself. Were
    // the request queued or run, the setting would end up off and the checks after the wait would
    // fail.
    tab->requestRequireAuth(false);  // ignored while the first runs
    ASSERT_TRUE(waitFor([&] { return !tab->changingAuth(); }));
    EXPECT_TRUE(tab->requireAuth());
    EXPECT_TRUE(tab->requireToggle()->isChecked());
    EXPECT_EQ(tab->authMessage(), QString::fromUtf8(SecurityPresenter::requireOnMessage));
    EXPECT_TRUE(harness.settings.requireUnlockAuth());
}

// Without a hardware-backed key (as on Linux) the toggle is shown disabled with a line that
// says why, instead of letting the user tick it and then reporting a failure.
TEST_F(SecurityTab, UserPresenceCannotBeTurnedOnWithoutHardwareKeys) {
    auto enclave = std::make_shared<FakeSecureEnclave>();
    enclave->setAvailable(false);
    // The override has to be in place before harness.make(), and the new controller before open():
    // the fixture's constructor has already built one with the default protector, and the window
    // takes a reference to the controller it finds.
    harness.keyProtectorOverride = std::make_shared<ResilientKeyProtector>(enclave);
    controller = harness.make();
    unlock();
    SecuritySettings* tab = open();
    EXPECT_FALSE(tab->requireToggle()->isEnabled());
    EXPECT_FALSE(tab->requireToggle()->isChecked());
    EXPECT_TRUE(tab->presenceUnavailableNote()->isVisible());
    EXPECT_EQ(tab->presenceUnavailableNote()->text(), QString::fromUtf8(SecurityPresenter::requireUnavailableNote));
    // A disabled widget ignores mouse presses, so no change starts and no message appears.
    QTest::mouseClick(tab->requireToggle(), Qt::LeftButton);
    EXPECT_FALSE(tab->changingAuth());
    EXPECT_TRUE(tab->authMessage().isEmpty());
    // Asks for the key, not its value: reading the setting would give false both when nothing was
    // written and when false was.
    EXPECT_FALSE(harness.settings.store().contains(QStringLiteral("requireUnlockAuth")));

    // A requirement stored as on can still be turned off there.
    EXPECT_TRUE(SecurityPresenter::requireToggleEnabled(true, false, false, true));
    EXPECT_FALSE(SecurityPresenter::requireToggleEnabled(true, true, true, true));
    EXPECT_FALSE(SecurityPresenter::requireToggleEnabled(false, false, true, false));
    EXPECT_FALSE(SecurityPresenter::requireToggleEnabled(false, false, true, true));
}

// A setting asking for presence on a computer that cannot ask for it (a configuration brought
// from elsewhere) keeps the first vault from being made; the toggle the failure points to can
// turn it off while locked, and the next unlock makes the vault.
TEST_F(SecurityTab, ARequirementNoKeyCanMeetCanBeTurnedOffBeforeTheFirstVault) {
    auto enclave = std::make_shared<FakeSecureEnclave>();
    enclave->setAvailable(false);
    harness.keyProtectorOverride = std::make_shared<ResilientKeyProtector>(enclave);
    // Stored before the controller is made, so the requirement is already there at its first
    // unlock.
    harness.settings.setRequireUnlockAuth(true);
    controller = harness.make();
    unlock();
    // The unlock above is expected to fail; the rest of the test means nothing if a vault was made
    // after all.
    ASSERT_FALSE(controller->isUnlocked());
    SecuritySettings* tab = open();
    ASSERT_TRUE(tab->requireToggle()->isChecked());
    // Enabled although the vault is locked. After a wipe with no requirement stored, the toggle is
    // disabled instead.
    ASSERT_TRUE(tab->requireToggle()->isEnabled());
    tab->requireToggle()->click();
    ASSERT_TRUE(waitFor([&] { return !tab->changingAuth(); }));
    EXPECT_FALSE(tab->requireToggle()->isChecked());
    EXPECT_EQ(tab->authMessage(), QString::fromUtf8(SecurityPresenter::requireOffMessage));
    EXPECT_FALSE(harness.settings.requireUnlockAuth());
    // The same call that failed above; only the stored requirement has changed in between.
    unlock();
    EXPECT_TRUE(controller->isUnlocked());
}

TEST_F(SecurityTab, WithAHardwareKeyTheToggleCarriesNoNote) {
    // No override here: the harness's own key protector counts as hardware-backed.
    unlock();
    SecuritySettings* tab = open();
    EXPECT_TRUE(tab->requireToggle()->isEnabled());
    EXPECT_FALSE(tab->presenceUnavailableNote()->isVisible());
}

TEST_F(SecurityTab, StoredRequirementIsReadOnceOnFirstAppearance) {
    harness.settings.setRequireUnlockAuth(true);
    SecuritySettings* tab = open();
    EXPECT_TRUE(tab->requireToggle()->isChecked());
    // Written behind the tab's back, after it has read the setting.
    harness.settings.setRequireUnlockAuth(false);
    // Leaving and coming back shows the tab a second time. If it read the setting on each showing,
    // the toggle would now be unticked.
    win->view()->setCurrentTab(SettingsView::Tab::general);
    win->view()->setCurrentTab(SettingsView::Tab::security);
    EXPECT_TRUE(tab->requireToggle()->isChecked());
}

TEST_F(SecurityTab, WipeCancelChangesNothingAndWipeLocksWithTheStatus) {
    unlock();
    // One clip in the vault, so a cancel that wiped anyway would show as a count of 0.
    harness.copyAndWaitForToast("keep me");
    SecuritySettings* tab = open();
    EXPECT_FALSE(tab->recoveryUnlockSection()->isVisible());

    tab->wipeButton()->click();
    // The click returns with the question still open, which lets the test reach the box and press
    // its buttons.
    QMessageBox* box = tab->wipeConfirmation();
    ASSERT_NE(box, nullptr);
    // The question is asked once: as the text, not again as the window's title.
    EXPECT_EQ(box->text(), QString::fromUtf8(SecurityPresenter::wipeQuestion));
    EXPECT_FALSE(box->windowTitle().contains(QStringLiteral("destroy")));
    EXPECT_TRUE(box->informativeText().isEmpty());
    box->button(QMessageBox::Cancel)->click();
    // The tab forgets the box once it is answered. The next click makes a new one, so the pointer
    // has to be fetched again below.
    ASSERT_TRUE(waitFor([&] { return tab->wipeConfirmation() == nullptr; }));
    EXPECT_TRUE(controller->isUnlocked());
    EXPECT_EQ(controller->recentClips().size(), 1u);

    tab->wipeButton()->click();
    box = tab->wipeConfirmation();
    ASSERT_NE(box, nullptr);
    QPushButton* wipe = nullptr;
    // The confirming button is found by its label, since only Cancel is looked up as a standard
    // button.
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QString::fromUtf8(SecurityPresenter::wipeConfirm)) wipe = qobject_cast<QPushButton*>(button);
    }
    ASSERT_NE(wipe, nullptr);
    wipe->click();
    // The wipe runs on after the click; its status text is the sign that it is over, and only then
    // is the locked state checked.
    ASSERT_TRUE(waitFor([&] { return controller->status() == QStringLiteral("Vault wiped."); }));
    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_TRUE(tab->recoveryUnlockSection()->isVisible());
    EXPECT_EQ(tab->statusLabel()->text(), QStringLiteral("Vault wiped."));
    EXPECT_FALSE(tab->requireToggle()->isEnabled());
    EXPECT_FALSE(tab->setButton()->isEnabled());
}

TEST_F(SecurityTab, RecoveryUnlockEmptiesTheFieldAndFollowsTheController) {
    unlock();
    // The passphrase has to be set while the vault is open, because a locked key manager holds no
    // key to protect with it.
    ASSERT_TRUE(settle(controller->setRecoveryPassphrase("correct horse")));
    controller->lock();
    SecuritySettings* tab = open();
    ASSERT_TRUE(tab->recoveryUnlockSection()->isVisible());
    EXPECT_FALSE(tab->unlockButton()->isEnabled());

    tab->recoveryUnlockField()->setText(QStringLiteral("wrong horse"));
    tab->unlockButton()->click();
    // Checked without waiting: the field is emptied at the click, before it is known whether the
    // passphrase was right.
    EXPECT_TRUE(tab->recoveryUnlockField()->text().isEmpty());
    // Waits for the attempt to end rather than for an unlock, which never comes with the wrong
    // passphrase.
    ASSERT_TRUE(waitFor([&] { return !controller->isUnlocking(); }));
    EXPECT_TRUE(tab->statusLabel()->text().startsWith(QStringLiteral("Unlock failed: ")));
    EXPECT_TRUE(tab->recoveryUnlockSection()->isVisible());

    // A failed attempt leaves the section usable, so the right passphrase can follow at once.
    tab->recoveryUnlockField()->setText(QStringLiteral("correct horse"));
    tab->unlockButton()->click();
    ASSERT_TRUE(waitFor([&] { return controller->isUnlocked(); }));
    EXPECT_FALSE(tab->recoveryUnlockSection()->isVisible());
    EXPECT_TRUE(tab->requireToggle()->isEnabled());
}

}  // namespace
}  // namespace tovra::test
