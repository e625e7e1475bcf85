#pragma once
#include <QAbstractButton>
#include <QLabel>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ui/chrome/LockedView.h"
#include "ui/popover/ChoiceMotion.h"
#include "ui/popover/MenuPresenter.h"

namespace tovra {

class AccessibilityPreferences;
class StatusDot;
class SymbolButton;

// The header's status word. A new word cross-fades with the old one on the snappy spring,
// from wherever a fade in progress stands (at once while hidden and under Reduce Motion).
class StatusText : public QLabel {
    Q_OBJECT
public:
    StatusText(const AccessibilityPreferences& preferences, QWidget* parent = nullptr);
    // Shows `text`, cross-fading from the text shown now.
    void change(const QString& text);
    bool isFading() const { return fade_.isMoving(); }
    // How much of `text` shows: 0 none, 1 all.
    qreal opacityOf(const QString& text) const;
    // A word's opacity `progress` of the way in.
    static qreal fadePose(qreal progress);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QString> texts_;  // every word shown so far; a mark's key is its index
    ChoiceMotion fade_;
};

// The header: brand mark, name, and while unlocked the capture status (dot and word) with
// the screenshot and pause/resume buttons. A change of the capture state moves the group on
// the snappy spring: the dot turns, the word cross-fades, the pause symbol is replaced.
class MenuHeader : public QWidget {
    Q_OBJECT
public:
    MenuHeader(const AccessibilityPreferences& preferences, int hInset, QWidget* parent = nullptr);
    void setState(const MenuPresenter::Header& state);

    StatusDot* dot() const { return dot_; }
    StatusText* statusLabel() const { return status_; }
    SymbolButton* cameraButton() const { return camera_; }
    SymbolButton* pauseButton() const { return pause_; }

signals:
    void cameraClicked();
    void pauseClicked();

private:
    QWidget* statusGroup_;
    StatusDot* dot_;
    StatusText* status_;
    SymbolButton* camera_;
    SymbolButton* pause_;
};

// The footer's clip count ("1 clip", "25 clips"). When the number changes its digits roll to
// the new one on the snappy spring (at once under Reduce Motion); a change while they roll
// rolls on from the number they were rolling to.
class ClipCountLabel : public QLabel {
    Q_OBJECT
public:
    ClipCountLabel(const AccessibilityPreferences& preferences, QWidget* parent = nullptr);
    void setCount(std::size_t count, const QString& text);
    std::size_t count() const { return count_; }
    bool isRolling() const { return roll_.state() == QAbstractAnimation::Running; }
    // The number the digits roll from, while they roll.
    std::optional<std::size_t> rollingFrom() const { return from_; }
    qreal rollProgress() const { return progress_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AccessibilityPreferences& preferences_;
    std::size_t count_ = 0;
    bool shown_ = false;  // painted at least once
    std::optional<std::size_t> from_;
    qreal progress_ = 1;
    QVariantAnimation roll_;
};

// The bottom bar: gallery, library and pin links, the clip count, and the lock, settings and
// quit buttons, as the presenter lists them.
class MenuFooter : public QWidget {
    Q_OBJECT
public:
    MenuFooter(const AccessibilityPreferences& preferences, int hInset, QWidget* parent = nullptr);
    void setItems(const std::vector<MenuPresenter::FooterItem>& items);

    SymbolButton* button(MenuPresenter::FooterAction action) const;
    ClipCountLabel* countLabel() const { return count_; }
    // The actions present, left to right.
    std::vector<MenuPresenter::FooterAction> actions() const;

signals:
    void triggered(tovra::MenuPresenter::FooterAction action);

private:
    const AccessibilityPreferences& preferences_;
    std::vector<MenuPresenter::FooterItem> items_;
    std::map<MenuPresenter::FooterAction, SymbolButton*> buttons_;
    ClipCountLabel* count_ = nullptr;
};

}  // namespace tovra
