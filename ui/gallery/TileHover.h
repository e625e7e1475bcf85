#pragma once
#include <QColor>
#include <QObject>
#include <QVariantAnimation>

#include <functional>

namespace tovra {

// The shelf's and the dashboard's small tiles: a white of some opacity, a value part of the
// way between two others.
QColor whiteAt(qreal opacity);
QColor withOpacity(QColor color, qreal opacity);  // multiplies the colour's own opacity
qreal between(qreal from, qreal to, qreal progress);

// How far a tile is hovered, from 0 to 1, springing (snappy) towards the pointer's state on
// every change; the snappy spring runs also under Reduce Motion. `changed` repaints.
class TileHover final : public QObject {
    Q_OBJECT
public:
    explicit TileHover(std::function<void()> changed, QObject* parent = nullptr);

    void setHovering(bool hovering);
    bool hovering() const { return hovering_; }
    qreal progress() const { return progress_; }

private:
    std::function<void()> changed_;
    QVariantAnimation animation_;
    bool hovering_ = false;
    qreal progress_ = 0;
};

}  // namespace tovra
