#pragma once
#include <QAbstractButton>
#include <QScrollArea>
#include <QVariantAnimation>

#include <optional>
#include <vector>

#include "core/SmartCategory.h"
#include "ui/popover/MenuPresenter.h"

namespace tovra {

class AccessibilityPreferences;

// One category pill: its title on a faint capsule, or in black on the white highlight that
// the row draws beneath the selected pill.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    PillButton(const AccessibilityPreferences& preferences, MenuPresenter::Pill pill, QWidget* parent);
    const MenuPresenter::Pill& pill() const { return pill_; }
    void setOn(bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuPresenter::Pill pill_;
};

// The row of category pills, scrolling sideways without indicators (a vertical wheel too). The white highlight
// slides from the old pill to the new one (jumps under Reduce Motion).
class CategoryPills : public QScrollArea {
    Q_OBJECT
public:
    CategoryPills(const AccessibilityPreferences& preferences, int hInset, QWidget* parent = nullptr);

    void setPills(const std::vector<MenuPresenter::Pill>& pills);
    const std::vector<PillButton*>& buttons() const { return buttons_; }
    PillButton* button(const QString& id) const;

signals:
    void chosen(std::optional<tovra::SmartCategory> category);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveHighlight(bool animated);
    QRectF highlightTarget() const;

    const AccessibilityPreferences& preferences_;
    QWidget* strip_;
    std::vector<PillButton*> buttons_;
    std::vector<MenuPresenter::Pill> pills_;
    QRectF highlight_;
    QVariantAnimation slide_;
};

}  // namespace tovra
