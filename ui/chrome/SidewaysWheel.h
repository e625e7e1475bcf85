#pragma once
#include <QObject>
#include <QPoint>

class QAbstractScrollArea;

namespace tovra {

// Lets a plain vertical mouse wheel scroll a row that only scrolls sideways (the gallery's
// strips and pills, the dashboard's palette, the popover's category pills): such rows show
// no scroll bar, so the wheel is the only way along them without a touchpad. Turns of
// either direction move the row, by the touchpad's pixels when it sends them; a row with
// nothing to scroll lets the turn go on to what holds it. Owned by the view.
class SidewaysWheel final : public QObject {
    Q_OBJECT
public:
    static SidewaysWheel* apply(QAbstractScrollArea& view);

    // How far one wheel event moves the row, in pixels towards its end (negative: back).
    static int step(QPoint pixelDelta, QPoint angleDelta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SidewaysWheel(QAbstractScrollArea& view);

    QAbstractScrollArea& view_;
};

}  // namespace tovra
