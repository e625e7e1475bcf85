#pragma once
#include <QRect>
#include <QtGlobal>

class QWidget;

namespace tovra {

// Where the hovered card is on screen, for the end-to-end tests that drive the program with a
// real pointer; written only when the composition root asks for it (ClipViewContext::traceCards,
// when the trace asks for "card" lines, see TraceLines). Never names a clip's content, only its id:
//   tovra-trace: card <x> <y> <width> <height> <clip id> <window title>
// for a card painted hovered, when it moved since it was last written (global coordinates).
// Its menus are traced like every other menu (app/GeometryTrace). Main thread only.
class CardTrace {
public:
    static bool requested();
    // `inDevice`: the card's rectangle in `device`'s coordinates.
    void card(const QWidget& device, const QRectF& inDevice, qint64 clipID);

private:
    qint64 lastID_ = 0;
    QRect lastRect_;
};

}  // namespace tovra
