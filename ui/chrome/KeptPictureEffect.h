#pragma once
#include <QGraphicsEffect>
#include <QImage>
#include <QRect>
#include <QRegion>

class QPainter;
class QWidget;

namespace tovra {

// A graphics effect on a widget that draws the widget into one picture it keeps from frame to
// frame, where sourcePixmap() makes a new one for every frame. A picture the size of a panel
// is a fresh mapping of memory each time (large blocks are mapped on their own), and on a busy
// machine touching its new pages costs more than the drawing itself: an effect that runs on
// every frame of an animation made each of them long. Main thread only.
class KeptPictureEffect : public QGraphicsEffect {
public:
    // The effect belongs to `source`, which it draws; set it with source.setGraphicsEffect().
    explicit KeptPictureEffect(QWidget& source);

protected:
    // `part` of `source` (all of it by default) as it paints now, as sourcePixmap() would give
    // it (its children, no window background), with the part's top left at the picture's, in
    // device pixels of the device `painter` draws on. Valid until the next call.
    QImage& sourcePicture(const QPainter& painter, const QRect& part = {});

    // What of `source` this frame repaints, in its logical coordinates: the region the window
    // asked to have drawn (one changed card of a strip, say), or all of it when the painter
    // does not tell. Drawing outside it is wasted: it is clipped away.
    QRegion paintedRegion(const QPainter& painter) const;

    QWidget& source() const { return source_; }

private:
    QWidget& source_;
    QImage picture_;
};

}  // namespace tovra
