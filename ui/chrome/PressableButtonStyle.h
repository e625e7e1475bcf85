#pragma once
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>

class QAbstractButton;

namespace tovra {

class AccessibilityPreferences;

// A button that gives a little when pressed: 97.5 % of its size about its centre and 85 %
// opacity while held, springing back (snappy) when released. Attach it to any button; it
// repaints the button's own drawing scaled and dimmed. Owned by the button.
class PressableButtonStyle : public QObject {
    Q_OBJECT
public:
    static constexpr qreal pressedScale = 0.975;
    static constexpr qreal pressedOpacity = 0.85;

    struct Look {
        qreal scale = 1;
        qreal opacity = 1;
        bool operator==(const Look&) const = default;
    };
    static Look look(bool pressed);

    static PressableButtonStyle* attach(QAbstractButton& button, const AccessibilityPreferences& preferences);

    // Where the press animation stands: 0 released, 1 pressed.
    qreal pressAmount() const { return amount_; }
    Look current() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PressableButtonStyle(QAbstractButton& button, const AccessibilityPreferences& preferences);
    void animateTo(qreal amount);
    void takePicture();

    QPointer<QAbstractButton> button_;
    const AccessibilityPreferences& preferences_;
    QVariantAnimation animation_;
    qreal amount_ = 0;
    QPixmap picture_;  // the button as it looks now, drawn scaled and dimmed while pressed
    bool rendering_ = false;
};

}  // namespace tovra
