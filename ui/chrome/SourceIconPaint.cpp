/*
 * Paints one of three pictures for a source application, the first that applies, and restores the
 * painter afterwards so that the render hints do not reach the caller's own drawing.
 */
#include "ui/chrome/SourceIconPaint.h"

#include <QPainter>

#include "ui/chrome/BrandMark.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"

namespace tovra {

bool SourceIconPaint::isOwn(const std::optional<QString>& bundleID) {
    return bundleID && *bundleID == QLatin1String(ownBundleID);
}

void SourceIconPaint::paint(QPainter& painter, const QRectF& square, const std::optional<QString>& bundleID,
                            const QImage* icon, const QString& fallback) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Tested before the icon, so an icon passed along with the program's own identifier is
    // ignored.
    if (isOwn(bundleID)) {
        BrandMark::paint(painter, square.topLeft(), square.width());
    } else if (icon && !icon->isNull()) {
        // A 64 × 32 icon in a square of 20 is drawn 20 × 10, centred with 5 free above and below.
        QSizeF fitted = QSizeF(icon->size()).scaled(square.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(square.center());
        painter.drawImage(target, *icon);
    } else {
        const qreal side = square.width() * 0.65;
        QRectF symbol(0, 0, side, side);
        symbol.moveCenter(square.center());
        SymbolIcon::paint(painter, symbol, fallback, Theme::accent());
    }
    painter.restore();
}

}  // namespace tovra
