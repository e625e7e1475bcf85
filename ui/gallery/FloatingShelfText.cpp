#include "ui/gallery/FloatingShelfText.h"

#include <algorithm>

#include "ui/chrome/ViewText.h"
#include "ui/gallery/TileHover.h"

namespace tovra::FloatingShelfText {

QString tileHelp(const Clip& clip) { return plainToolTip(QString::fromStdString(clip.preview)); }

QString tileAccessibleName(const Clip& clip) { return QStringLiteral("Paste ") + QString::fromStdString(clip.preview); }

QPoint origin(const QRect& availableArea) {
    using namespace FloatingShelfLayout;
    // On a screen shorter than the shelf its header, with the close button, stays on screen.
    return {availableArea.x() + availableArea.width() - width - edgeInset,
            std::max(availableArea.y(), availableArea.y() + availableArea.height() / 2 - height / 2)};
}

TileLook tileLook(qreal hover) {
    const qreal h = qBound<qreal>(0, hover, 1);
    return {whiteAt(between(0.05, 0.09, h)), whiteAt(between(0.07, 0.14, h))};
}

}  // namespace tovra::FloatingShelfText
