#pragma once
#include <QImage>

#include <algorithm>

namespace tovra {

// The cost of `image` in a QCache bounded by `budgetBytes` that may hold at most `entries`
// images: its bytes, and never less than an equal share of the budget, so the one bound
// keeps both the bytes and the count.
inline qsizetype imageCacheCost(const QImage& image, qint64 budgetBytes, int entries) {
    return std::max<qsizetype>(image.sizeInBytes(), static_cast<qsizetype>(budgetBytes / entries));
}

}  // namespace tovra
