/*
 * Builds a settings tab that drives the vault's unlock requirement, recovery passphrase and wipe
 * through the controller. Each action updates a few plain fields, such as requireAuth_,
 * changingAuth_ and the two messages, and then calls refresh, which derives the widgets' state
 * from those fields and the controller. Controller signals and typing lead to the same refresh, so
 * it can run at any time once the widgets exist. Slow operations return futures whose
 * continuations run on this widget and finish with another refresh.
 */
#include "ui/settings/SecuritySettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "controller/Settings.h"
#include "ui/chrome/Theme.h"
#include "ui/settings/SecurityPresenter.h"
#include "ui/settings/SettingsForm.h"

namespace tovra {
namespace {

namespace S = SecurityPresenter;

QLineEdit* secureField(const char* placeholder) {
    auto* field = new QLineEdit;
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(QString::fromUtf8(placeholder));
    return field;
}

}  // namespace

SecuritySettings::SecuritySettings(ClipboardController& controller, Settings& settings, QWidget* parent)
    : QWidget(parent), controller_(controller), settings_(settings) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    FormSection* unlocking = unlocking_ = form->addSection(QString::fromUtf8(S::unlockingHeader));
    toggle_ = new QCheckBox(QString::fromUtf8(S::requireToggle));
    QWidget* toggleRow = toggleWithCaption(toggle_, QString::fromUtf8(S::requireCaption));
    unavailableLabel_ = captionLabel(QString::fromUtf8(S::requireUnavailableNote));
    unavailableLabel_->setObjectName(QStringLiteral("presenceUnavailable"));
    // The note and the message below join the toggle's own row, so they sit under its caption and
    // not in rows of their own.
    toggleRow->layout()->addWidget(unavailableLabel_);
    authLabel_ = captionLabel(QString());
    toggleRow->layout()->addWidget(authLabel_);
    unlocking->addRow(toggleRow);

    recoverySection_ = form->addSection(QString::fromUtf8(S::recoveryUnlockHeader));
    recoveryUnlock_ = secureField(S::recoveryUnlockPlaceholder);
    unlock_ = new QPushButton(QString::fromUtf8(S::unlockTitle));
    status_ = captionLabel(QString());
    recoverySection_->addRow(recoveryUnlock_);
    recoverySection_->addRow(leadingRow(unlock_));
    recoverySection_->addRow(status_);

    FormSection* recovery = form->addSection(QString::fromUtf8(S::recoveryHeader));
    recovery->addRow(captionLabel(QString::fromUtf8(S::recoveryCaption)));
    passphrase_ = secureField(S::passphrasePlaceholder);
    confirm_ = secureField(S::confirmPlaceholder);
    set_ = new QPushButton(QString::fromUtf8(S::setTitle));
    messageLabel_ = captionLabel(QString());
    recovery->addRow(passphrase_);
    recovery->addRow(confirm_);
    recovery->addRow(leadingRow(set_));
    recovery->addRow(messageLabel_);

    FormSection* danger = form->addSection(QString::fromUtf8(S::dangerHeader));
    wipe_ = new QPushButton(QString::fromUtf8(S::wipeTitle));
    // Starts from the button's own palette, so only the text colour differs from other buttons.
    QPalette destructive = wipe_->palette();
    destructive.setColor(QPalette::ButtonText, Theme::danger());
    wipe_->setPalette(destructive);
    danger->addRow(leadingRow(wipe_));
    danger->setFooter(QString::fromUtf8(S::dangerFooter));
    form->finish();

    connect(toggle_, &QCheckBox::clicked, this, [this](bool value) {
        // The toggle shows the confirmed requirement; a flip only asks for a change.
        toggle_->setChecked(requireAuth_);
        // value is the state the user asked for, no longer the one displayed. With requireAuth_
        // false, a click gives value true, the box goes back to unchecked, and it becomes checked
        // only after the controller reports success.
        requestRequireAuth(value);
    });
    connect(unlock_, &QPushButton::clicked, this, &SecuritySettings::unlockWithRecovery);
    connect(set_, &QPushButton::clicked, this, [this] { setRecoveryPassphrase(); });
    connect(wipe_, &QPushButton::clicked, this, &SecuritySettings::confirmWipe);
    // The confirmation field is not connected, because the set button depends only on the first
    // field and the lock state; a mismatch is reported when the button is pressed.
    connect(recoveryUnlock_, &QLineEdit::textChanged, this, &SecuritySettings::refresh);
    connect(passphrase_, &QLineEdit::textChanged, this, &SecuritySettings::refresh);
    connect(&controller_, &ClipboardController::isUnlockedChanged, this, &SecuritySettings::refresh);
    connect(&controller_, &ClipboardController::isUnlockingChanged, this, &SecuritySettings::refresh);
    connect(&controller_, &ClipboardController::statusChanged, this, &SecuritySettings::refresh);
    refresh();
}

void SecuritySettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The stored requirement is read once in the life of the tab.
    if (!loaded_) {
        // Until this read, requireAuth_ is just its default false, and requestRequireAuth turns
        // requests away. Later changes come from that method's own confirmed results.
        requireAuth_ = settings_.requireUnlockAuth();
        loaded_ = true;
        refresh();
    }
}

void SecuritySettings::requestRequireAuth(bool value) {
    if (!loaded_ || changingAuth_) return;
    // Set before refresh so that the toggle is disabled while the change runs; together with the
    // check above, this allows one request at a time.
    changingAuth_ = true;
    refresh();
    controller_.setRequireUnlockAuth(value).then(this, [this, value](bool changed) {
        if (changed) {
            requireAuth_ = value;
            authMessage_ = QString::fromUtf8(value ? S::requireOnMessage : S::requireOffMessage);
        } else {
            authMessage_ = QString::fromUtf8(S::requireFailedMessage);
        }
        // Has to be cleared before refresh, or the toggle would stay disabled. After a failure
        // requireAuth_ is unchanged, so refresh shows the old state again.
        changingAuth_ = false;
        refresh();
    });
}

QFuture<void> SecuritySettings::setRecoveryPassphrase() {
    const QString passphrase = passphrase_->text();
    // Seven characters in both fields, or eight that differ from the confirmation, end here with
    // the mismatch message. The typed text stays for correction, and the caller gets a future that
    // is already finished.
    if (!S::passphraseAcceptable(passphrase, confirm_->text())) {
        message_ = QString::fromUtf8(S::mismatchMessage);
        refresh();
        return completedFuture();
    }
    return controller_.setRecoveryPassphrase(passphrase.toStdString()).then(this, [this](bool stored) {
        message_ = QString::fromUtf8(stored ? S::setMessage : S::setFailedMessage);
        // Both fields are emptied whether or not the passphrase was stored, so a retry means
        // typing it again.
        passphrase_->clear();
        confirm_->clear();
        refresh();
    });
}

// The text is copied before the field is cleared, and clearing it disables the unlock button
// through refresh. The outcome comes back through the controller's signals, not as a return value.
void SecuritySettings::unlockWithRecovery() {
    const QString text = recoveryUnlock_->text();
    recoveryUnlock_->clear();
    controller_.unlockAndStart(text.toStdString());
}

// confirmation_ becomes null when the closed box deletes itself, so a second request raises the
// open box and a later one builds a new box.
void SecuritySettings::confirmWipe() {
    if (confirmation_) {
        confirmation_->raise();
        return;
    }
    // Shown with open(): no nested event loop while it waits for an answer.
    // The question is asked once, as the dialog's text; the title only names the program.
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(S::wipeWindowTitle),
                                QString::fromUtf8(S::wipeQuestion), QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* wipe = box->addButton(QString::fromUtf8(S::wipeConfirm), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    // Enter and Escape both lead to Cancel, so wiping takes a deliberate choice of the other
    // button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, wipe] {
        // finished comes however the box closes, and its result code is opaque for custom buttons,
        // so the clicked button is compared instead.
        if (box->clickedButton() == wipe) controller_.panicWipe();
    });
    confirmation_ = box;
    box->open();
}

void SecuritySettings::refresh() {
    const bool unlocked = controller_.isUnlocked();
    toggle_->setChecked(requireAuth_);
    const bool canRequire = controller_.canRequireUserPresence();
    // With the vault open, no usable key and the requirement on, the toggle stays enabled so it
    // can be turned off. With the vault locked and a usable key present, it is disabled.
    toggle_->setEnabled(S::requireToggleEnabled(unlocked, changingAuth_, canRequire, requireAuth_));
    unavailableLabel_->setVisible(!canRequire);
    authLabel_->setText(authMessage_);
    authLabel_->setVisible(!authMessage_.isEmpty());

    recoverySection_->setVisible(!unlocked);
    // A button the keyboard is on goes back to its field as it turns off: the focus would
    // otherwise move on by itself, to the panic-wipe button below.
    const auto enable = [](QPushButton* button, bool enabled, QLineEdit* field) {
        // The focus has to move before the button is disabled, since disabling it would already
        // pass the focus on. A hidden field is skipped, as happens when the vault has just been
        // unlocked and the recovery section was hidden above.
        if (!enabled && button->hasFocus() && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
        button->setEnabled(enabled);
    };
    const bool unlocking = controller_.isUnlocking();
    unlock_->setText(QString::fromUtf8(unlocking ? S::unlockingTitle : S::unlockTitle));
    enable(unlock_, !recoveryUnlock_->text().isEmpty() && !unlocking, recoveryUnlock_);
    status_->setText(controller_.status());

    // A lock disables this button even with text typed; the text stays, and the button returns
    // with the next unlock.
    enable(set_, !passphrase_->text().isEmpty() && unlocked, passphrase_);
    messageLabel_->setText(message_);
    messageLabel_->setVisible(!message_.isEmpty());
}

}  // namespace tovra
