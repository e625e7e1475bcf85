#pragma once
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "controller/ClipboardController.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class QPushButton;

namespace tovra {

class FormSection;
class Settings;

// The Security tab: the unlock requirement, the recovery unlock while the vault is locked,
// the recovery passphrase and the panic wipe behind a confirmation.
class SecuritySettings : public QWidget {
    Q_OBJECT
public:
    SecuritySettings(ClipboardController& controller, Settings& settings, QWidget* parent = nullptr);

    bool requireAuth() const { return requireAuth_; }
    bool changingAuth() const { return changingAuth_; }
    QString authMessage() const { return authMessage_; }
    QString message() const { return message_; }
    QCheckBox* requireToggle() const { return toggle_; }
    // Says why the toggle cannot be turned on here; shown only then.
    QLabel* presenceUnavailableNote() const { return unavailableLabel_; }
    FormSection* unlockingSection() const { return unlocking_; }
    QLineEdit* passphraseField() const { return passphrase_; }
    QLineEdit* confirmField() const { return confirm_; }
    QPushButton* setButton() const { return set_; }
    QLineEdit* recoveryUnlockField() const { return recoveryUnlock_; }
    QPushButton* unlockButton() const { return unlock_; }
    QLabel* statusLabel() const { return status_; }
    FormSection* recoveryUnlockSection() const { return recoverySection_; }
    QPushButton* wipeButton() const { return wipe_; }
    // The wipe confirmation while it is shown.
    QMessageBox* wipeConfirmation() const { return confirmation_; }

    // The user flipped the toggle to `value`.
    void requestRequireAuth(bool value);
    // "Set recovery passphrase"; the future ends when the outcome is shown.
    QFuture<void> setRecoveryPassphrase();
    void unlockWithRecovery();
    void confirmWipe();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    ClipboardController& controller_;
    Settings& settings_;
    bool requireAuth_ = false;
    QString authMessage_;
    bool changingAuth_ = false;
    QString message_;
    bool loaded_ = false;

    QCheckBox* toggle_;
    QLabel* unavailableLabel_;
    QLabel* authLabel_;
    FormSection* unlocking_;
    FormSection* recoverySection_;
    QLineEdit* recoveryUnlock_;
    QPushButton* unlock_;
    QLabel* status_;
    QLineEdit* passphrase_;
    QLineEdit* confirm_;
    QPushButton* set_;
    QLabel* messageLabel_;
    QPushButton* wipe_;
    QPointer<QMessageBox> confirmation_;
};

}  // namespace tovra
