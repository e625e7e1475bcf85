#pragma once
// PNG files of every kind for picture tests, written with libpng (Qt writes only some kinds),
// and a guard that lowers Qt's allocation limit so that a small picture stands in for one
// beyond it.
#include <png.h>

#include <QByteArray>
#include <QColor>
#include <QImageReader>
#include <QSize>

#include <cstdint>
#include <vector>

namespace tovra::test {

enum class PngKind { rgb, rgba, palette, grey, greyAlpha, rgb16, interlaced };

// A `size` picture of one colour, stored as `kind`. With `claimedSize` the header claims that
// size instead and only one row of data follows: a damaged or hostile file.
inline QByteArray pngOf(QSize size, PngKind kind, QColor colour, QSize claimedSize = {}) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(length));
        },
        [](png_structp) {});
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    switch (kind) {
    case PngKind::rgba: colourType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    case PngKind::palette: colourType = PNG_COLOR_TYPE_PALETTE; break;
    case PngKind::grey: colourType = PNG_COLOR_TYPE_GRAY; break;
    case PngKind::greyAlpha: colourType = PNG_COLOR_TYPE_GRAY_ALPHA; break;
    case PngKind::rgb16: depth = 16; break;
    default: break;
    }
    const QSize header = claimedSize.isValid() ? claimedSize : size;
    png_set_IHDR(png, info, png_uint_32(header.width()), png_uint_32(header.height()), depth, colourType,
                 kind == PngKind::interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color entry{png_byte(colour.red()), png_byte(colour.green()), png_byte(colour.blue())};
    if (kind == PngKind::palette) png_set_PLTE(png, info, &entry, 1);
    png_write_info(png, info);
    const int grey = qGray(colour.rgb());
    std::vector<png_byte> row;
    for (int x = 0; x < header.width(); ++x) {
        switch (kind) {
        case PngKind::palette: row.push_back(0); break;
        case PngKind::grey: row.push_back(png_byte(grey)); break;
        case PngKind::greyAlpha: row.insert(row.end(), {png_byte(grey), 255}); break;
        case PngKind::rgba: row.insert(row.end(), {png_byte(colour.red()), png_byte(colour.green()), png_byte(colour.blue()), 255}); break;
        case PngKind::rgb16:
            for (int c : {colour.red(), colour.green(), colour.blue()}) row.insert(row.end(), {png_byte(c), png_byte(c)});
            break;
        default: row.insert(row.end(), {png_byte(colour.red()), png_byte(colour.green()), png_byte(colour.blue())}); break;
        }
    }
    if (claimedSize.isValid()) {
        png_write_row(png, row.data());
        png_write_flush(png);
    } else {
        const int passes = png_set_interlace_handling(png);
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < size.height(); ++y) png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// While alive, Qt refuses to decode any picture of more than `megabytes` at full size.
class ScopedAllocationLimit {
public:
    explicit ScopedAllocationLimit(int megabytes) : previous_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~ScopedAllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
    ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;

private:
    int previous_;
};

}  // namespace tovra::test
