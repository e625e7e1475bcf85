/*
 * Shapes a line of text once into a QTextLayout and draws that layout on every repaint. set()
 * stores the inputs, cuts the text to the width and lays it out; draw() lays it out again only
 * when the painter's layout direction differs from the last one used. Until set() has given it
 * some text, draw() paints nothing.
 */
#include "ui/chrome/ShapedLine.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

namespace tovra {

void ShapedLine::set(const QString& text, const QFont& font, int width) {
    // Without set_, a first call with an empty text, the default font and width -1 would match the
    // initial members and leave the line unmeasured.
    if (set_ && width == width_ && text == text_ && font == font_) return;
    set_ = true;
    text_ = text;
    font_ = font;
    width_ = width;
    const QFontMetrics metrics(font);
    shown_ = width >= 0 ? metrics.elidedText(text, Qt::ElideRight, width) : text;
    advance_ = metrics.horizontalAdvance(shown_);
    layOut(direction_);
}

// Laid out as drawText lays a line out; the layout keeps its shaped glyphs for every draw.
void ShapedLine::layOut(Qt::LayoutDirection direction) {
    direction_ = direction;
    layout_.clearLayout();
    layout_.setText(shown_);
    layout_.setFont(font_);
    QTextOption option;
    option.setTextDirection(direction);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true);
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    if (line.isValid()) {
        // Wide enough that the line does not wrap; the cutting was done in set().
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        // Its ascent and descent as drawText centres them: the line's height() is rounded up.
        height_ = line.ascent() + line.descent();
        naturalWidth_ = line.naturalTextWidth();
    }
    layout_.endLayout();
}

void ShapedLine::draw(QPainter& painter, const QRect& box) {
    if (shown_.isEmpty()) return;
    if (painter.layoutDirection() != direction_) layOut(painter.layoutDirection());
    painter.setFont(font_);
    const QPointF at(box.x(), box.y() + (box.height() - height_) / 2);
    // Only a line that overflows pays for the clip. One 20 high in a box of 16 starts 2 above it
    // and loses 2 at each end.
    if (naturalWidth_ <= box.width() && height_ <= box.height()) {
        layout_.draw(&painter, at);
        return;
    }
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    layout_.draw(&painter, at);
    painter.restore();
}

}  // namespace tovra
