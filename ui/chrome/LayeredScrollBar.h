#pragma once
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>

class QScrollBar;

namespace tovra {

// Draws one scroll bar exactly as the style below it does, but from three cached layers: the
// groove, the slider and the arrows, each drawn by that style again only when the
// bar's size, state or palette changes. A view that scrolls every frame then copies pixels
// instead of letting the style fill a gradient and lines the bar's whole length, which Qt's
// raster engine splits across its thread pool and waits for. The style draws the bar with
// sharedPalette. Everything else goes to the style below unchanged.
class LayeredScrollBar final : public QProxyStyle {
public:
    // Gives `bar` its own layered style (owned by the bar), over the application's style.
    static void install(QScrollBar& bar);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The palette the style below draws a bar with: the application's own when `palette` holds
    // the same colours. The style keeps the arrows it draws in Qt's pixmap cache under the
    // palette's identity, at no cost the cache counts (so they are never let go), and a panel
    // built at each opening has a palette of its own: without this every opening would add
    // copies of the same arrows for good.
    static QPalette sharedPalette(const QPalette& palette);

private:
    LayeredScrollBar();

    struct Layer {
        QString key;
        QPixmap pixmap;
    };
    // `layer` holding what the style below draws for `option` on a `size` bar, made again when `key` changed.
    void render(Layer& layer, const QString& key, const QStyleOptionComplex& option, QSize size, qreal ratio,
                QPainter::RenderHints hints, const QWidget* widget) const;

    mutable Layer groove_;
    mutable Layer slider_;
    mutable Layer arrows_;
};

}  // namespace tovra
