/*
 * Animates a number's change digit by digit, pairing the digits of both texts by their place from
 * the right. For each place, paint asks digitStays whether to slide one digit or to draw an
 * outgoing and an incoming one posed by digitPose. Nothing is stored between calls; the caller
 * supplies both texts and the progress each time.
 */
#include "ui/chrome/CountRoll.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tovra::CountRoll {

// The offset follows the raw progress, while opacity is clamped to its valid range. Going up at
// 0.25, the old digit is at -2.25 with opacity 0.75 and the new one at 6.75 with 0.25.
Pose digitPose(double progress, bool incoming, bool countWentUp) {
    const double p = std::clamp(progress, 0.0, 1.0);
    // Screen y grows downwards: a count going up sends its digits up.
    const double direction = countWentUp ? -1 : 1;
    if (incoming) return {.offsetY = -direction * distance * (1 - progress), .opacity = p};
    return {.offsetY = direction * distance * progress, .opacity = 1 - p};
}

bool digitStays(const QString& from, const QString& to, qsizetype fromRight) {
    // A place that only one number has never stays: from "99" to "100" the leading 1 rolls in.
    if (fromRight < 0 || fromRight >= from.size() || fromRight >= to.size()) return false;
    return from[from.size() - 1 - fromRight] == to[to.size() - 1 - fromRight];
}

qreal width(const QPainter& painter, const QString& from, const QString& to, qreal progress) {
    const QFontMetricsF metrics(painter.font());
    const qreal a = metrics.horizontalAdvance(from);
    const qreal b = metrics.horizontalAdvance(to);
    return a + (b - a) * std::clamp(progress, 0.0, 1.0);
}

void paint(QPainter& painter, const QRectF& area, const QString& from, const QString& to, bool countWentUp,
           qreal progress) {
    if (from == to || progress >= 1) {
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, to);
        return;
    }
    const QFontMetricsF metrics(painter.font());
    const qreal x = area.left();
    const qreal p = progress;
    const auto digitAt = [&](const QString& number, qsizetype fromRight) {
        // The left edge is the width of the text before the digit, measured in its own number.
        return x + metrics.horizontalAdvance(number.left(number.size() - 1 - fromRight));
    };
    const qreal base = painter.opacity();
    const auto draw = [&](QChar digit, qreal left, qreal dy, qreal opacity) {
        if (opacity <= 0) return;
        painter.setOpacity(base * opacity);
        painter.drawText(QRectF(left, area.top() + dy, metrics.horizontalAdvance(digit) + 1, area.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, QString(digit));
    };
    for (qsizetype k = 0; k < std::max(from.size(), to.size()); ++k) {
        if (digitStays(from, to, k)) {
            // From "19" to "119" the 9 slides from behind "1" to behind "11".
            const qreal a = digitAt(from, k), b = digitAt(to, k);
            draw(to[to.size() - 1 - k], a + (b - a) * std::clamp(p, 0.0, 1.0), 0, 1);
            continue;
        }
        if (k < from.size()) {
            const Pose out = digitPose(p, false, countWentUp);
            draw(from[from.size() - 1 - k], digitAt(from, k), out.offsetY, out.opacity);
        }
        if (k < to.size()) {
            const Pose in = digitPose(p, true, countWentUp);
            draw(to[to.size() - 1 - k], digitAt(to, k), in.offsetY, in.opacity);
        }
    }
    // Puts back the caller's opacity, which each digit's own was multiplied into.
    painter.setOpacity(base);
}

}  // namespace tovra::CountRoll
