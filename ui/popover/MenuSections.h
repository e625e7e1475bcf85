#pragma once
#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "ui/popover/MenuPresenter.h"

namespace tovra {

class AccessibilityPreferences;
class StatusDot;
class SymbolButton;

// The header: brand mark, name, and while unlocked the capture status (dot and word) with
// the screenshot and pause/resume buttons.
class MenuHeader : public QWidget {
    Q_OBJECT
public:
    MenuHeader(const AccessibilityPreferences& preferences, int hInset, QWidget* parent = nullptr);
    void setState(const MenuPresenter::Header& state);

    StatusDot* dot() const { return dot_; }
    QLabel* statusLabel() const { return status_; }
    SymbolButton* cameraButton() const { return camera_; }
    SymbolButton* pauseButton() const { return pause_; }

signals:
    void cameraClicked();
    void pauseClicked();

private:
    QWidget* statusGroup_;
    StatusDot* dot_;
    QLabel* status_;
    SymbolButton* camera_;
    SymbolButton* pause_;
};

// The accent capsule of the locked view: "Unlock" after an open padlock.
class UnlockButton : public QAbstractButton {
    Q_OBJECT
public:
    UnlockButton(const AccessibilityPreferences& preferences, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What the popover shows while the vault is locked: the brand mark, "Vault locked", the
// controller's status (in the danger colour) or the invitation to unlock, and the button.
class LockedView : public QWidget {
    Q_OBJECT
public:
    // `width`: the popover's width; the explanation wraps within it.
    LockedView(const AccessibilityPreferences& preferences, int width, QWidget* parent = nullptr);
    void setText(const MenuPresenter::LockedText& text);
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

// The bottom bar: gallery, library and pin links, the clip count, and the lock, settings and
// quit buttons, as the presenter lists them.
class MenuFooter : public QWidget {
    Q_OBJECT
public:
    MenuFooter(const AccessibilityPreferences& preferences, int hInset, QWidget* parent = nullptr);
    void setItems(const std::vector<MenuPresenter::FooterItem>& items);

    SymbolButton* button(MenuPresenter::FooterAction action) const;
    QLabel* countLabel() const { return count_; }
    // The actions present, left to right.
    std::vector<MenuPresenter::FooterAction> actions() const;

signals:
    void triggered(tovra::MenuPresenter::FooterAction action);

private:
    const AccessibilityPreferences& preferences_;
    std::vector<MenuPresenter::FooterItem> items_;
    std::map<MenuPresenter::FooterAction, SymbolButton*> buttons_;
    QLabel* count_ = nullptr;
};

}  // namespace tovra
