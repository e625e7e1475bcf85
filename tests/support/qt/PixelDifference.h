#pragma once
// How far apart two drawn pixels are, for picture tests that allow a rounding's worth.
#include <QRgb>

#include <algorithm>
#include <cstdlib>

namespace tovra::test {

// The largest difference of any one channel (alpha, red, green or blue) of two pixels.
inline int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace tovra::test
