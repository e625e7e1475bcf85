#pragma once
#include <QRect>
#include <QtGlobal>

class QMenu;
class QWidget;

namespace tovra {

// Where the cards and their menus are on screen, for the end-to-end tests that drive the
// program with a real pointer; written to stderr only when the composition root asks for it
// (ClipViewContext::traceCards, when the environment sets TOVRA_CARD_TRACE). Never names a clip's content, only its id:
//   tovra-trace: card id=<clip id> x=<x> y=<y> w=<w> h=<h> window=<window title>
// for a card painted hovered (when it moved since it was last written), and
//   tovra-trace: menu item <n> x=<x> y=<y> w=<w> h=<h> text=<item text>
// for each item of a card's menu once it is shown (global coordinates). Main thread only.
class CardTrace {
public:
    static bool requested();
    // `inDevice`: the card's rectangle in `device`'s coordinates.
    void card(const QWidget& device, const QRectF& inDevice, qint64 clipID);
    static void menu(const QMenu& menu);

private:
    qint64 lastID_ = 0;
    QRect lastRect_;
};

}  // namespace tovra
