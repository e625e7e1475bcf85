#pragma once
#include <QVariantAnimation>
#include <QWidget>

#include "ui/popover/ChoiceMotion.h"

namespace tovra {

class AccessibilityPreferences;

// The capture-status dot of the popover's header: a lit dot that breathes slowly (one cycle
// every 2.6 s, growing from 0.82 to full size while its glow widens from 1.5 to 4) while
// capture runs; a grey, still dot while capture is paused. Turning on and off moves between
// the two on the snappy spring, from wherever it stands. Still and full size under Reduce
// Motion.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal diameter = 6;
    static constexpr qreal smallScale = 0.82;
    static constexpr qreal smallGlow = 1.5;
    static constexpr qreal fullGlow = 4;
    static constexpr qreal glowOpacity = 0.55;
    static constexpr int halfCycleMs = 1300;

    StatusDot(const AccessibilityPreferences& preferences, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return active_; }
    bool isBreathing() const { return animation_.state() == QAbstractAnimation::Running; }
    // 0 = the small, faint phase; 1 = the full, bright one.
    qreal breathe() const { return breathe_; }

    // How lit the dot is: 0 paused, 1 capturing; in between while it turns.
    qreal lit() const;
    bool isTurning() const { return lit_.isMoving(); }

    struct Look {
        QColor fill;
        QColor glow;  // transparent when paused
        qreal glowRadius = 0;
        qreal scale = 1;
    };
    Look look() const;
    // The look `lit` of the way from paused to capturing, at `breathe` of the breathing.
    static Look look(qreal lit, qreal breathe, bool reduceMotion);

    QSize sizeHint() const override { return {18, 18}; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startIfNeeded();

    const AccessibilityPreferences& preferences_;
    bool active_ = false;
    qreal breathe_ = 0;
    QVariantAnimation animation_;
    ChoiceMotion lit_;
};

}  // namespace tovra
