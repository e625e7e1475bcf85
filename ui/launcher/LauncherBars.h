#pragma once
#include <QAbstractButton>
#include <QScrollArea>
#include <QWidget>

#include <optional>
#include <vector>

#include "core/SmartCategory.h"
#include "ui/launcher/LauncherText.h"

namespace tovra {

// One chip of the category bar: an icon and title on a capsule, accent when chosen.
class CategoryChipButton final : public QAbstractButton {
    Q_OBJECT
public:
    CategoryChipButton(LauncherText::CategoryChip chip, QWidget* parent = nullptr);
    void setChip(const LauncherText::CategoryChip& chip);
    const LauncherText::CategoryChip& chip() const { return chip_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LauncherText::CategoryChip chip_;
};

// The chips in a horizontally scrolling strip without scroll bars.
class CategoryBar final : public QScrollArea {
    Q_OBJECT
public:
    explicit CategoryBar(QWidget* parent = nullptr);
    void setChosen(std::optional<SmartCategory> chosen);
    const std::vector<CategoryChipButton*>& chips() const { return chips_; }

signals:
    void chosen(std::optional<tovra::SmartCategory> category);

private:
    std::vector<CategoryChipButton*> chips_;
};

// The key hints of the mode and, when the list has entries, their number.
class HintsBar final : public QWidget {
    Q_OBJECT
public:
    explicit HintsBar(QWidget* parent = nullptr);
    void setContent(std::vector<LauncherText::Hint> hints, QString count);
    const std::vector<LauncherText::Hint>& hints() const { return hints_; }
    const QString& count() const { return count_; }
    QSize sizeHint() const override { return {620, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<LauncherText::Hint> hints_;
    QString count_;
};

// The list's place when it has no entries: a large symbol above the message.
class LauncherEmptyState final : public QWidget {
    Q_OBJECT
public:
    explicit LauncherEmptyState(QWidget* parent = nullptr);
    void setState(const LauncherText::EmptyState& state);
    const LauncherText::EmptyState& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LauncherText::EmptyState state_;
};

}  // namespace tovra
