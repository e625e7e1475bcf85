#pragma once
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include "core/Clip.h"

namespace tovra {

// The pinned shelf's fixed sizes, in device-independent pixels.
namespace FloatingShelfLayout {
inline constexpr int width = 136;
inline constexpr int height = 440;
inline constexpr int edgeInset = 16;  // from the right edge of the available area
inline constexpr qreal cornerRadius = 16;
inline constexpr int headerSpacing = 6;
inline constexpr int headerHorizontal = 10, headerVertical = 8;
inline constexpr int headerIconSize = 10;
inline constexpr int titleSize = 11;
inline constexpr int closeFrame = 18;
inline constexpr int closeGlyph = 9;
inline constexpr double dividerOpacity = 0.5;
inline constexpr int listSpacing = 6;
inline constexpr int listInset = 8;
inline constexpr int emptySpacing = 6;
inline constexpr int emptyInset = 10;
inline constexpr int emptySymbolSize = 18;
inline constexpr int tileSpacing = 5;
inline constexpr int tileInset = 8;
inline constexpr int thumbnailSize = 42;
inline constexpr int tileTextSize = 9;
inline constexpr int tileMaxLines = 2;
inline constexpr qreal tileRadius = 10;
inline constexpr qreal tileEntryScale = 0.94;  // tiles grow in from and shrink away to
}  // namespace FloatingShelfLayout

// What the shelf says and how its tiles look. Pure; any thread.
namespace FloatingShelfText {

inline const QString windowTitle = QStringLiteral("Tovra Pinned Shelf");
inline const QString title = QStringLiteral("Pinned");
inline const QString closeHelp = QStringLiteral("Close pinned shelf");
inline const QString emptyText = QStringLiteral("Favorite clips show up here");
inline const QString headerSymbol = QStringLiteral("pin.fill");
inline const QString closeSymbol = QStringLiteral("xmark");
inline const QString emptySymbol = QStringLiteral("pin");

// A tile's tooltip: the clip's preview.
QString tileHelp(const Clip& clip);
// A tile's accessible name: "Paste " and the preview.
QString tileAccessibleName(const Clip& clip);

// Where a new shelf goes: its right edge 16 inside the available area's, vertically centred.
QPoint origin(const QRect& availableArea);

// A tile's fill and border: faint white, brighter while hovered (`hover` from 0 to 1 while
// the change animates).
struct TileLook {
    QColor fill;
    QColor border;
    bool operator==(const TileLook&) const = default;
};
TileLook tileLook(qreal hover);


}  // namespace FloatingShelfText
}  // namespace tovra
