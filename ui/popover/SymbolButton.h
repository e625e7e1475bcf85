#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QVariantAnimation>

#include <vector>

#include "ui/chrome/ListChangeMotion.h"
#include "ui/popover/ChoiceMotion.h"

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

    // Shows `symbol` at once.
    void setSymbol(const QString& symbol);
    // Replaces the symbol shown by `symbol` on the snappy spring: the old one shrinks and fades
    // out as the new one grows in, each from where it stands (at once under Reduce Motion).
    void replaceSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    bool isReplacing() const { return replace_.isMoving(); }
    // How far `symbol` shows while symbols are replaced: 0 gone, 1 at rest.
    qreal symbolProgress(const QString& symbol) const;
    // A replaced symbol shrinks to this as it leaves and grows from it as it comes.
    static constexpr qreal replacedScale = 0.5;
    // How a symbol is drawn `progress` of the way in: scaled about its centre and faded.
    static ListChangeMotion::Pose replacePose(qreal progress);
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
    std::vector<QString> symbols_;  // every symbol shown so far; a mark's key is its index
    ChoiceMotion replace_;

    ChoiceMotion::Key keyOf(const QString& symbol);
};

}  // namespace tovra
