#include "ui/chrome/LayeredScrollBar.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include "ui/chrome/PixelCopy.h"

namespace tovra {
namespace {

// What the style's drawing of the bar may depend on, but for where the slider stands.
QString lookKey(const QStyleOptionSlider& option, qreal ratio) {
    return QStringLiteral("%1x%2@%3 s%4 a%5 c%6 p%7 o%8 d%9 r%10-%11 k%12 e%13-%14")
        .arg(option.rect.width())
        .arg(option.rect.height())
        .arg(ratio)
        .arg(int(option.state))
        .arg(int(option.activeSubControls))
        .arg(int(option.subControls))
        .arg(option.palette.cacheKey())
        .arg(int(option.orientation))
        .arg(int(option.direction))
        .arg(option.minimum)
        .arg(option.maximum)
        .arg(option.pageStep)
        .arg(option.sliderValue == option.minimum)
        .arg(option.sliderValue == option.maximum);
}

QStyleOptionSlider withSharedPalette(const QStyleOptionSlider& option) {
    QStyleOptionSlider shared(option);
    shared.palette = LayeredScrollBar::sharedPalette(option.palette);
    return shared;
}

}  // namespace

QPalette LayeredScrollBar::sharedPalette(const QPalette& palette) {
    const QPalette application = QApplication::palette();
    return palette.cacheKey() != application.cacheKey() && palette == application ? application : palette;
}

LayeredScrollBar::LayeredScrollBar() : QProxyStyle(QApplication::style()->name()) {}

void LayeredScrollBar::install(QScrollBar& bar) {
    auto* style = new LayeredScrollBar;
    style->setParent(&bar);
    bar.setStyle(style);
}

void LayeredScrollBar::render(Layer& layer, const QString& key, const QStyleOptionComplex& option, QSize size,
                              qreal ratio, QPainter::RenderHints hints, const QWidget* widget) const {
    if (layer.key == key && !layer.pixmap.isNull()) return;
    layer.pixmap = QPixmap(size * ratio);
    layer.pixmap.setDevicePixelRatio(ratio);
    layer.pixmap.fill(Qt::transparent);
    QPainter onto(&layer.pixmap);
    // The hints of the painter it stands in for: the style draws its arrows scaled.
    onto.setRenderHints(hints);
    const QStyleOptionSlider shared = withSharedPalette(*qstyleoption_cast<const QStyleOptionSlider*>(&option));
    QProxyStyle::drawComplexControl(CC_ScrollBar, &shared, &onto, widget);
    layer.key = key;
}

void LayeredScrollBar::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                          const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Only a whole bar drawn where it stands on its own widget; anything else as the style has it.
    if (control != CC_ScrollBar || !bar || !widget || option->rect != widget->rect() ||
        painter->deviceTransform().type() > QTransform::TxScale) {
        if (bar) {
            const QStyleOptionSlider shared = withSharedPalette(*bar);
            QProxyStyle::drawComplexControl(control, &shared, painter, widget);
        } else {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QPainter::RenderHints hints = painter->renderHints();
    const QString key = lookKey(*bar, ratio) + QString::number(int(hints));
    const SubControls drawn = bar->subControls;

    // In the style's order: the groove, the slider, then the arrows over the slider's edge.
    const SubControls arrows = SC_ScrollBarAddLine | SC_ScrollBarSubLine | SC_ScrollBarFirst | SC_ScrollBarLast;
    QStyleOptionSlider groove(*bar);
    groove.subControls = drawn & ~(arrows | SC_ScrollBarSlider);
    render(groove_, key, groove, option->rect.size(), ratio, hints, widget);
    PixelCopy::draw(*painter, QPointF(), groove_.pixmap);
    QStyleOptionSlider buttons(*bar);
    buttons.subControls = drawn & arrows;
    render(arrows_, key, buttons, option->rect.size(), ratio, hints, widget);
    const auto drawArrows = [&] { PixelCopy::draw(*painter, QPointF(), arrows_.pixmap); };
    if (!drawn.testFlag(SC_ScrollBarSlider)) return drawArrows();

    // The slider drawn once where it stands at the start, then copied to where it stands now.
    const QRect place = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    QStyleOptionSlider first(*bar);
    first.subControls = SC_ScrollBarSlider;
    first.sliderPosition = first.sliderValue = bar->minimum;
    const QRect from = subControlRect(CC_ScrollBar, &first, SC_ScrollBarSlider, widget);
    if (place.isEmpty() || from.size() != place.size()) {
        QStyleOptionSlider slider = withSharedPalette(*bar);
        slider.subControls = SC_ScrollBarSlider;
        QProxyStyle::drawComplexControl(CC_ScrollBar, &slider, painter, widget);
        return drawArrows();
    }
    render(slider_, key, first, option->rect.size(), ratio, hints, widget);
    // The style draws the slider's outline just outside its rectangle.
    constexpr int outline = 2;
    const QRect copied = place.adjusted(-outline, -outline, outline, outline) & option->rect;
    PixelCopy::draw(*painter, copied.topLeft(), slider_.pixmap, QRectF(copied.translated(from.topLeft() - place.topLeft())));
    drawArrows();
}

}  // namespace tovra
