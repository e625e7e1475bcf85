#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QVariantAnimation>

namespace tovra {

class AccessibilityPreferences;

// A button showing one symbol: the row's hover actions and the header's buttons on a
// machined disc, the footer's links and icons bare. Gives a little when pressed.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QSize frame;       // the whole clickable rectangle
        int glyph = 13;    // the symbol's edge length
        int disc = 0;      // diameter of the machined disc behind it; 0 for none
    };

    SymbolButton(const AccessibilityPreferences& preferences, Look look, const QString& symbol,
                 const QString& tooltip, QColor tint, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    void setTint(const QColor& tint);
    QColor tint() const { return tint_; }

    // How much of the button is shown while its group fades and scales in or out (1 at rest),
    // scaled about `anchor` (in this button's coordinates).
    void setTransition(qreal opacity, qreal scale, QPointF anchor);
    // One bounce of the symbol (none under Reduce Motion).
    void bounce();
    bool isBouncing() const { return bounce_.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override { return look_.frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AccessibilityPreferences& preferences_;
    Look look_;
    QString symbol_;
    QColor tint_;
    qreal opacity_ = 1;
    qreal scale_ = 1;
    QPointF anchor_;
    QVariantAnimation bounce_;
    qreal bounceScale_ = 1;
};

}  // namespace tovra
