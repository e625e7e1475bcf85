#pragma once
#include <QAbstractButton>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <QWidget>

namespace tovra {

class AccessibilityPreferences;
class ClipboardController;

// What every surface says while the vault is locked, in the popover's words.
struct LockedText {
    QString title;        // "Vault locked"
    QString explanation;  // the controller's status, or the invitation to unlock
    bool isError = false; // drawn in the danger colour
    bool operator==(const LockedText&) const = default;
};
LockedText lockedText(const QString& status);
inline const QString unlockTitle = QStringLiteral("Unlock");
inline const QString unlockSymbol = QStringLiteral("lock.open.fill");

// The accent capsule: "Unlock" after an open padlock. It gives under the pointer as pressable
// buttons do, unless `preferences` is null.
class UnlockButton : public QAbstractButton {
    Q_OBJECT
public:
    UnlockButton(const AccessibilityPreferences* preferences, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What a surface shows instead of its list while the vault is locked: the brand mark,
// "Vault locked", the controller's status (in the danger colour) or the invitation to unlock,
// and the Unlock capsule, centred. The popover's sizes are the defaults; smaller surfaces
// pass their own.
class LockedView : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int markSize = 44;  // 0: no brand mark
        int titlePixels = 15;
        int textPixels = 12;
        int spacing = 12;
        QMargins margins{20, 28, 20, 28};
        // The width the explanation wraps in, for a surface whose height follows its size
        // hints (the popover); 0: the layout wraps it.
        int textWidth = 0;
        // 0: the capsule takes the whole width.
        int buttonWidth = 0;
    };

    LockedView(const AccessibilityPreferences* preferences, const Look& look, QWidget* parent = nullptr);
    void setText(const LockedText& text);
    // Shows the controller's status as it changes, and unlocks through it when the button is
    // pressed (the popover's Unlock: a press while an unlock runs does nothing).
    void follow(ClipboardController& controller);

    QLabel* titleLabel() const { return title_; }
    QLabel* explanationLabel() const { return explanation_; }
    UnlockButton* unlockButton() const { return unlock_; }

signals:
    void unlockClicked();

private:
    QLabel* title_;
    QLabel* explanation_;
    UnlockButton* unlock_;
    int textWidth_;
};

}  // namespace tovra
