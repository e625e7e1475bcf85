#pragma once
#include <QObject>

class QAbstractScrollArea;

namespace tovra {

// Fades a horizontal scroll view's content out over `width` pixels at its leading and
// trailing edges, fully visible between them, at whatever size the viewport has. Owned by
// the viewport.
class ScrollEdgeFade final : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 14;

    static ScrollEdgeFade* apply(QAbstractScrollArea& view);

    // The mask's opacity at `x` across a viewport `viewportWidth` wide (0 at the very edges).
    static qreal opacityAt(qreal x, qreal viewportWidth);

private:
    class MaskEffect;

    explicit ScrollEdgeFade(QWidget& viewport);
};

}  // namespace tovra
