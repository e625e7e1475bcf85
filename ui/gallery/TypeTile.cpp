/*
 * Paints a clickable dashboard tile for one category and animates it under the pointer. Enter and
 * leave events set the hover target, each step of the hover animation asks for a repaint, and
 * paintEvent() derives all sizes, colours and opacities from the progress at that moment. New
 * figures come in through setShown(), which keeps the widget and its running hover.
 */
#include "ui/gallery/TypeTile.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/ViewText.h"
#include "ui/gallery/GalleryWidgets.h"
#include "ui/gallery/TileTextLines.h"

namespace tovra {
namespace {

QFont pixelFont(int pixels, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

}  // namespace

// At progress 0.5 the fill is white at 0.065, the border at 0.11 and the scale 1.0075.
TypeTile::Look TypeTile::look(qreal hover) {
    const qreal h = qBound<qreal>(0, hover, 1);
    return {whiteAt(between(0.05, 0.08, h)), whiteAt(between(0.08, 0.14, h)), between(1, 1.015, h)};
}

QString TypeTile::countText(std::size_t count) { return QString::number(count); }

TypeTile::TypeTile(const AccessibilityPreferences& preferences, const BentoTypeTile& shown, QWidget* parent)
    : QAbstractButton(parent), shown_(shown), hover_([this] { update(); }) {
    setFixedHeight(height);
    setMinimumWidth(120);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Set only here, so setShown() has to be given the same category for the name to stay right.
    setAccessibleName(viewText(title(shown_.category)));
    PressableButtonStyle::attach(*this, preferences);
}

void TypeTile::setShown(const BentoTypeTile& shown) {
    // Equal figures cost no repaint.
    if (shown == shown_) return;
    shown_ = shown;
    update();
}

void TypeTile::enterEvent(QEnterEvent* event) {
    hover_.setHovering(true);
    QAbstractButton::enterEvent(event);
}

void TypeTile::leaveEvent(QEvent* event) {
    hover_.setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void TypeTile::paintEvent(QPaintEvent*) {
    const qreal hover = hover_.progress();
    const Look l = look(hover);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painting ends at the widget's edge, so the tile stands 1 inside it to have some room to
    // grow.
    const QRectF tile = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Scales about the centre; everything drawn below grows along with the tile.
    painter.translate(tile.center());
    painter.scale(l.scale, l.scale);
    painter.translate(-tile.center());

    GalleryPaint::roundedRect(painter, tile, radius, l.fill, l.border);

    const QRectF content = tile.adjusted(padding, padding, -padding, -padding);
    // Header row: symbol badge, title, then the count (or the chevron while hovered).
    const QRectF badge(content.left(), content.top(), 24, 24);
    QPainterPath badgeShape;
    badgeShape.addRoundedRect(badge, 7, 7);
    painter.fillPath(badgeShape, withOpacity(Theme::accent(), 0.14));
    const QString symbol = viewText(symbolName(shown_.category));
    SymbolIcon::paint(painter, QRectF(badge.center() - QPointF(5.5, 5.5), QSizeF(11, 11)), symbol, Theme::accent());

    const QFont titleFont = pixelFont(13, QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(Theme::primaryText());
    // What the badge (24), the gap (8) and the trailing area (40) leave over: 70 in a tile 168
    // wide, so a title's area ends where the count's begins.
    const QRectF titleRect(badge.right() + 8, badge.top(), content.width() - 24 - 8 - 40, 24);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     viewText(title(shown_.category)));

    // The count fades out and the chevron fades in from the leading side as the pointer enters.
    QFont countFont = pixelFont(12, QFont::Medium);
    painter.setFont(countFont);
    painter.setPen(withOpacity(Theme::secondaryText(), 1 - hover));
    const QRectF trailing(content.right() - 40, badge.top(), 40, 24);
    painter.drawText(trailing, Qt::AlignRight | Qt::AlignVCenter, countText(shown_.count));
    if (hover > 0) {
        // At hover 0.5 the chevron stands 3 left of its place, at 1 right in it.
        const qreal shift = (1 - hover) * -6;
        // Restored afterwards, so the hover opacity does not reach the preview text.
        painter.save();
        painter.setOpacity(hover);
        SymbolIcon::paint(painter, QRectF(trailing.right() - 10 + shift, trailing.center().y() - 5, 10, 10),
                          QStringLiteral("chevron.right"), Theme::accent());
        painter.restore();
    }

    const QString preview = QString::fromStdString(shown_.preview);
    if (!preview.isEmpty()) {
        const QFont previewFont = pixelFont(12, QFont::Normal);
        painter.setFont(previewFont);
        painter.setPen(Theme::secondaryText());
        const QFontMetricsF metrics(previewFont);
        qreal y = badge.bottom() + 8;
        // The width is cut to whole pixels, so lines are never wrapped wider than their area.
        // Below the header 34 of the tile's 92 are left for the two lines.
        for (const QString& line : tileTextLines(preview, previewFont, static_cast<int>(content.width()), 2)) {
            painter.drawText(QRectF(content.left(), y, content.width(), metrics.lineSpacing()),
                             Qt::AlignLeft | Qt::AlignTop, line);
            y += metrics.lineSpacing();
        }
    }
}

}  // namespace tovra
