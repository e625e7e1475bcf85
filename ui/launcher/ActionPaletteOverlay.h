#pragma once
#include <QVariantAnimation>
#include <QWidget>

#include "ui/chrome/Shadow.h"
#include "ui/launcher/LauncherText.h"

namespace tovra {

class AccessibilityPreferences;
class QuickPasteState;

// The action palette laid over the whole launcher: a dim layer (a click on it closes the
// palette) and a 320-wide card listing the palette clip's actions, the highlighted one on
// the row background. Takes the keyboard focus while shown so typing never reaches the
// search; keys are routed by the launcher view. It enters and leaves with the quick spring:
// dimming and card fade while the card scales from 96 %. While leaving it takes no input
// (clicks reach the launcher beneath) and reopening turns it back from where it stands; a
// palette that loses its clip (the vault locked) and Reduce Motion hide it at once.
// Main thread only.
class ActionPaletteOverlay final : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 320;
    static constexpr int rowHeight = 30;
    static constexpr int maxListHeight = 260;
    static constexpr int headerHeight = 38;

    ActionPaletteOverlay(QuickPasteState& state, const AccessibilityPreferences& preferences, QWidget* parent = nullptr);

    // Follows the state (rows, highlight, shown or not).
    void sync();
    QRect cardRect() const;
    // The row at `index`, in this widget's coordinates (clipped to the list area).
    QRect rowRect(int index) const;
    bool isEntering() const { return entry_.state() == QAbstractAnimation::Running && !closing_; }
    bool isClosing() const { return closing_; }
    // 0 hidden … 1 fully shown.
    qreal presence() const { return entered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int listHeight() const;
    int rowAt(const QPoint& point) const;
    void keepHighlightVisible();
    // Runs the quick spring from where the palette stands to `target` (1 in, 0 out).
    void animateTo(qreal target);
    void setClosing(bool closing);

    QuickPasteState& state_;
    const AccessibilityPreferences& preferences_;
    // The palette's presence: 0 → 1 while it enters, back to 0 while it leaves.
    QVariantAnimation entry_;
    qreal entered_ = 1;
    bool closing_ = false;
    std::vector<LauncherText::PaletteRow> rows_;
    int scroll_ = 0;
    int hovered_ = -1;
    DropShadow shadow_;  // the card's; its blur is made once, not on every frame
};

}  // namespace tovra
