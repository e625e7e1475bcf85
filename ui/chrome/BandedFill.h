#pragma once
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tovra::BandedFill {

// Runs `fill` (a fill of `area` that is more than a plain copy of pixels) in bands of at
// most 64 device rows. Qt 6.4's raster engine splits a fill of 96 spans or more across its
// thread pool and waits for the pool's threads, which on a busy machine stalls the card's
// painter for milliseconds. A rectangle or a picture is a span a row, so its bands stay under
// that; an antialiased edge adds spans of its own to each row it crosses, and a band of a
// rounded shape may still pass it. Each band is clipped to whole device rows, so the pixels
// are the same as one fill's; under a rotation, or for a short area, it is drawn at once.
template <typename Draw>
void draw(QPainter& painter, const QRectF& area, Draw fill) {
    constexpr int bandRows = 64;
    const QTransform& device = painter.deviceTransform();
    const QRectF onDevice = device.mapRect(area);
    const int first = static_cast<int>(std::floor(onDevice.top()));
    const int end = static_cast<int>(std::ceil(onDevice.bottom()));
    if (device.type() > QTransform::TxScale || device.m22() <= 0 || end - first < 96) {
        fill();
        return;
    }
    const QTransform back = device.inverted();
    for (int row = first; row < end; row += bandRows) {
        const QRectF band(onDevice.left() - 1, row, onDevice.width() + 2, std::min(bandRows, end - row));
        painter.save();
        painter.setClipRect(back.mapRect(band), Qt::IntersectClip);
        fill();
        painter.restore();
    }
}

}  // namespace tovra::BandedFill
