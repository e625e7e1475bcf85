#pragma once
#include <QIODevice>
#include <QImage>
#include <QSize>

#include <optional>

namespace tovra {

// Decodes a PNG straight to a smaller size, one row at a time: memory stays at one source row
// plus the result, whatever the size of the picture. Qt decodes some PNGs (palette, grey,
// 16-bit, interlaced) whole before it scales them, and refuses that above its allocation
// limit. An interlaced picture is read from its last pass alone (every other row), which is
// plenty when scaling down. Any thread; never throws.
class ScaledPngDecoder {
public:
    // The PNG read from `device` (from its current position) averaged down to `target`
    // (which should be no larger than the picture), as a premultiplied ARGB image; absent
    // when it is no PNG, is damaged, or claims more than `maxPixels` pixels.
    static std::optional<QImage> decode(QIODevice& device, QSize target, qint64 maxPixels);
};

}  // namespace tovra
