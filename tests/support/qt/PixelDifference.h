#pragma once
// How far apart two drawn pixels are, for picture tests that allow a rounding's worth.
#include <QImage>
#include <QRgb>

#include <algorithm>
#include <cstdlib>

namespace tovra::test {

// The largest difference of any one channel (alpha, red, green or blue) of two pixels.
inline int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The largest difference of any one channel of any pixel of two pictures of one size.
inline int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) largest = std::max(largest, channelDifference(a.pixel(x, y), b.pixel(x, y)));
    }
    return largest;
}

}  // namespace tovra::test
