#pragma once
#include <QRectF>
#include <QString>

class QPainter;

namespace tovra {

// A count's change, drawn as a numeric text changes: the digits that differ (matched from
// the right) roll out and the new ones roll in, upwards when the count went up and downwards
// when it went down; digits that are the same stay, sliding with the number's width.
// `progress` runs from 0 at the change to 1 at rest on the snappy spring.
namespace CountRoll {

inline constexpr double distance = 9;  // pixels a digit travels
struct Pose {
    double offsetY = 0;
    double opacity = 1;
    friend bool operator==(const Pose&, const Pose&) = default;
};
Pose digitPose(double progress, bool incoming, bool countWentUp);
// Whether the digit `fromRight` places from the right is the same in both numbers.
bool digitStays(const QString& from, const QString& to, qsizetype fromRight);

// The number's width in the painter's font part way from `from` to `to`.
qreal width(const QPainter& painter, const QString& from, const QString& to, qreal progress);
// Draws the number rolling from `from` to `to` with the painter's font and pen, its left edge
// at the left of `area` and centred in its height. With `from` equal to `to` (or at rest) it
// is simply the number.
void paint(QPainter& painter, const QRectF& area, const QString& from, const QString& to, bool countWentUp,
           qreal progress);

}  // namespace CountRoll
}  // namespace tovra
