/*
 * Works out the width of grid cards and paints each card as a header, a wrapped preview and a
 * foot. cardWidth computes a width from the viewport, setCardWidth stores it, and sizeHint reports
 * the stored one, so a new width takes effect only after it is set and the view lays out again.
 * Painting reads the clip from the model by row and takes the current time from the supplied
 * function for the card's age.
 */
#include "ui/library/LibraryGridDelegate.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/library/LibraryClipModel.h"

namespace tovra {

LibraryGridDelegate::LibraryGridDelegate(const LibraryClipModel& model, std::function<Timestamp()> now,
                                         QObject* parent)
    : QStyledItemDelegate(parent), model_(model), now_(std::move(now)) {}

int LibraryGridDelegate::cardWidth(int viewportWidth) {
    // Each card sits centred in a cell one spacing wider than itself.
    const int columns = std::max(1, (viewportWidth - 4) / (minCardWidth + spacing));
    // A little slack: a row exactly as wide as the viewport would wrap its last cell.
    return std::clamp((viewportWidth - 4) / columns - spacing, minCardWidth, maxCardWidth);
}

QSize LibraryGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {cardWidth_, cardHeight};
}

namespace {
// Draws up to `maxLines` lines of `text` wrapped into `rect`, the last one elided.
void drawWrapped(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, int maxLines) {
    // The layout only finds where lines break; the text is drawn by the painter, whose font must
    // already be the one passed in.
    QTextLayout layout(text, font);
    const QFontMetricsF metrics(font);
    layout.beginLayout();
    qreal y = rect.top();
    int lines = 0;
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width decides how much text the line takes, so it must be set before the line's
        // start and length are read.
        line.setLineWidth(rect.width());
        ++lines;
        // Text remains beyond the last permitted line. If that line starts at 60 and takes 30 of
        // 100 characters, the 40 from its start on are joined into one line and elided, which
        // shows that more follows.
        if (lines == maxLines && line.textStart() + line.textLength() < text.size()) {
            const QString rest = text.mid(line.textStart()).simplified();
            // drawText at a point places the baseline, hence the added ascent.
            painter.drawText(QPointF(rect.left(), y + metrics.ascent()),
                             metrics.elidedText(rest, Qt::ElideRight, rect.width()));
        } else {
            painter.drawText(QPointF(rect.left(), y + metrics.ascent()),
                             text.mid(line.textStart(), line.textLength()).trimmed());
        }
        y += metrics.lineSpacing();
    }
    layout.endLayout();
}
}  // namespace

void LibraryGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Clip& clip = model_.clip(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the outline of width 1 covers whole pixels and stays inside the card's
    // rectangle.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 14, 14);
    const bool hovering = option.state & QStyle::State_MouseOver;
    painter->fillPath(shape, QColor(255, 255, 255, hovering ? 22 : 14));
    painter->setPen(QPen(QColor(255, 255, 255, hovering ? 44 : 26), 1));
    painter->drawPath(shape);

    // A card 208 wide leaves 179 by 171 inside. The body gets 121 of that height, between the
    // header with its gap (26) and the foot with its gap (24).
    const QRectF inner = card.adjusted(14, 12, -14, -12);
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.8);
    const QFontMetricsF smallMetrics(small);

    // Header: kind symbol and label, age at the right.
    const QRectF icon(inner.left(), inner.top() + 1, 14, 14);
    SymbolIcon::paint(*painter, icon, symbolName(clip.kind), Theme::accent());
    painter->setFont(small);
    painter->setPen(Theme::secondaryText());
    const QString age = ClipFormat::relativeTime(clip.capturedAt, now_());
    const QRectF header(icon.right() + 6, inner.top(), inner.width() - icon.width() - 6, 16);
    painter->drawText(header, Qt::AlignLeft | Qt::AlignVCenter, kindLabel(clip).toUpper());
    painter->drawText(header, Qt::AlignRight | Qt::AlignVCenter, age);

    // Body: the preview, wrapped.
    const QRectF body(inner.left(), inner.top() + 26, inner.width(), inner.height() - 26 - 24);
    QFont text = option.font;
    const QFontMetricsF textMetrics(text);
    painter->setFont(text);
    painter->setPen(Theme::primaryText());
    // Only whole lines count: 121 at a line spacing of 17 gives 7. A font taller than the body
    // still gets one line.
    const int lines = std::max(1, static_cast<int>(body.height() / textMetrics.lineSpacing()));
    drawWrapped(*painter, body, QString::fromStdString(clip.preview), text, lines);

    // Foot: the source app, then the marks.
    qreal right = inner.right();
    const qreal mark = 11;
    const qreal footY = inner.bottom() - 14;
    auto drawMark = [&](const QString& symbol, const QColor& colour) {
        right -= mark;
        SymbolIcon::paint(*painter, QRectF(right, footY + 1.5, mark, mark), symbol, colour);
        right -= 6;
    };
    // The marks are drawn before the app name because each takes 17 from the room left for it: in
    // a card 208 wide the name gets 175 without marks and 141 with both.
    if (clip.pinned) drawMark(QStringLiteral("star.fill"), Theme::pinned());
    if (clip.containedSecret) drawMark(QStringLiteral("lock.fill"), Theme::secret());
    painter->setFont(small);
    painter->setPen(Theme::tertiaryText());
    // A clip without a source app leaves this side of the foot blank.
    const QString app = clip.sourceAppName ? QString::fromStdString(*clip.sourceAppName) : QString();
    const QRectF foot(inner.left(), footY, right - inner.left() - 4, 14);
    painter->drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(app, Qt::ElideRight, foot.width()));
    painter->restore();
}

}  // namespace tovra
