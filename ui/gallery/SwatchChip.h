#pragma once
#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

namespace tovra {

// A colour clip of the dashboard's palette: a 66 × 66 swatch with its hex text, which copies
// the clip's own stored items (not the hex text) when clicked. It starts grey and takes the
// colour once the clip's bytes parse as one. Grows, brightens its border and casts a shadow
// while hovered (snappy spring). The palette strip (PaletteStrip) paints the chips in view;
// this is how one looks.
namespace SwatchChip {

inline constexpr int side = 66;
// Room around the swatch for the hover growth; below it also for the shadow. Chips sit 8
// apart, so side by side their frames just touch.
inline constexpr int margin = 4;
inline constexpr int shadowRoom = 12;
inline constexpr qreal radius = 11;

// The room one chip takes in its row: the swatch and the room around it.
inline constexpr QSize frame() { return {side + 2 * margin, side + margin + shadowRoom}; }

// Colours and sizes at hover progress `hover` (0 to 1).
struct Look {
    QColor border;
    qreal borderWidth;
    qreal scale;
    QColor shadow;
    bool operator==(const Look&) const = default;
};
Look look(qreal hover);
QColor emptyFill();  // grey at 30 % while no colour is known
QColor hexTextColor();
// The tooltip and the accessible name: the hex followed by " — click to copy", or
// "Color — click to copy".
QString help(const std::optional<QString>& hex);

// One chip whose frame's top-left corner is at `origin`, hovered by `hover` (0 to 1) and
// given a little while `pressed`.
void paint(QPainter& painter, QPointF origin, const std::optional<QColor>& color, const std::optional<QString>& hex,
           qreal hover, bool pressed);
// A chip at rest (neither hovered nor pressed) drawn into its frame, at `pixelRatio` device
// pixels per point: what a strip copies for the many chips nobody points at.
QPixmap resting(const std::optional<QColor>& color, const std::optional<QString>& hex, qreal pixelRatio);

}  // namespace SwatchChip

}  // namespace tovra
