#pragma once
#include <QFont>
#include <QRect>
#include <QString>
#include <QTextLayout>

class QPainter;

namespace tovra {

// One line of plain text shaped once and drawn as often as its view repaints. A list's rows
// repaint on hover, on scrolling and on every change of the list, and QPainter::drawText (like
// QFontMetrics' measures) shapes its text again on each call.
class ShapedLine {
public:
    // `text` (one line) in `font`, cut with an ellipsis to `width` pixels when `width` is not
    // negative. Shapes and measures it only when one of them changed.
    void set(const QString& text, const QFont& font, int width = -1);
    // The text as drawn (cut).
    const QString& shown() const { return shown_; }
    // Its advance, as QFontMetrics::horizontalAdvance measures it.
    int advance() const { return advance_; }
    // Draws the line exactly as QPainter::drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
    // shown()) draws it: in its font and the painter's pen, clipped to `box` when wider.
    void draw(QPainter& painter, const QRect& box);

private:
    void layOut(Qt::LayoutDirection direction);

    QString text_;
    QFont font_;
    int width_ = -1;
    bool set_ = false;
    QString shown_;
    int advance_ = 0;
    QTextLayout layout_;
    Qt::LayoutDirection direction_ = Qt::LayoutDirectionAuto;
    qreal height_ = 0;
    qreal naturalWidth_ = 0;
};

}  // namespace tovra
