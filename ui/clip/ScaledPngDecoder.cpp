#include "ui/clip/ScaledPngDecoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tovra {
namespace {

// A row wider than this (4 bytes a pixel) is refused: no real picture needs it.
constexpr qint64 maxRowBytes = qint64{64} << 20;

// Everything the decoding changes lives here, on the heap: libpng reports errors with
// longjmp, and locals changed after setjmp would be indeterminate afterwards.
struct State {
    QIODevice* device = nullptr;
    QSize target;
    qint64 maxPixels = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<png_byte> row;
    std::vector<std::uint64_t> sums;  // per target pixel of the current band: R·A, G·A, B·A, A
    QImage image;
    int band = -1;                    // the target row being gathered
    int written = 0;                  // target rows written so far
    std::uint64_t rowsInBand = 0;
};

void readFromDevice(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<State*>(png_get_io_ptr(png));
    png_size_t got = 0;
    while (got < length) {
        const qint64 n = state->device->read(reinterpret_cast<char*>(data) + got, static_cast<qint64>(length - got));
        if (n <= 0) png_error(png, "truncated");
        got += static_cast<png_size_t>(n);
    }
}

void quietWarning(png_structp, png_const_charp) {}
[[noreturn]] void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Writes the gathered band as target row `s.band`, and repeats it over the target rows
// around it that got no source row (an interlaced picture read from every other row).
void flushBand(State& s, int nextBand) {
    if (s.band < 0 || s.rowsInBand == 0) return;
    const int targetWidth = s.target.width();
    auto* out = reinterpret_cast<QRgb*>(s.image.scanLine(s.band));
    for (int t = 0; t < targetWidth; ++t) {
        const std::uint64_t columns = (std::uint64_t(t) + 1) * s.width / std::uint64_t(targetWidth) -
                                      std::uint64_t(t) * s.width / std::uint64_t(targetWidth);
        const std::uint64_t count = columns * s.rowsInBand;
        const std::uint64_t* sum = &s.sums[std::size_t(t) * 4];
        auto channel = [&](std::uint64_t total, std::uint64_t divisor) { return int((total + divisor / 2) / divisor); };
        out[t] = qRgba(channel(sum[0], count * 255), channel(sum[1], count * 255), channel(sum[2], count * 255),
                       channel(sum[3], count));
    }
    const int last = std::min(nextBand, s.target.height());
    for (int y = s.written; y < last; ++y) {
        if (y != s.band) std::memcpy(s.image.scanLine(y), out, std::size_t(targetWidth) * 4);
    }
    s.written = std::max(s.written, last);
    std::fill(s.sums.begin(), s.sums.end(), 0);
    s.rowsInBand = 0;
}

// Adds source row `y` (RGBA, 8 bits a channel, in s.row) to its band.
void addRow(State& s, std::uint32_t y) {
    const int band = int(std::uint64_t(y) * std::uint64_t(s.target.height()) / s.height);
    if (band != s.band) {
        flushBand(s, band);
        s.band = band;
    }
    const int targetWidth = s.target.width();
    const png_byte* pixel = s.row.data();
    std::uint32_t x = 0;
    for (int t = 0; t < targetWidth; ++t) {
        const auto end = std::uint32_t((std::uint64_t(t) + 1) * s.width / std::uint64_t(targetWidth));
        std::uint64_t* sum = &s.sums[std::size_t(t) * 4];
        for (; x < end; ++x, pixel += 4) {
            const std::uint64_t alpha = pixel[3];
            sum[0] += pixel[0] * alpha;
            sum[1] += pixel[1] * alpha;
            sum[2] += pixel[2] * alpha;
            sum[3] += alpha;
        }
    }
    ++s.rowsInBand;
}

// Reads the picture into s.image; false when it is not one to read. May leave by longjmp.
bool readScaled(png_structp png, png_infop info, State& s) {
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);  // the size is checked here instead
    png_read_info(png, info);
    s.width = png_get_image_width(png, info);
    s.height = png_get_image_height(png, info);
    if (s.width == 0 || s.height == 0 || qint64(s.width) * s.height > s.maxPixels ||
        qint64(s.width) * 4 > maxRowBytes)
        return false;
    // Whatever the kind of PNG: 8-bit RGBA rows.
    const png_byte colorType = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(s.width) * 4) return false;

    s.target = s.target.boundedTo(QSize(int(std::min<std::uint32_t>(s.width, 1 << 30)),
                                        int(std::min<std::uint32_t>(s.height, 1 << 30))));
    s.image = QImage(s.target, QImage::Format_ARGB32_Premultiplied);
    if (s.image.isNull()) return false;
    s.row.resize(std::size_t(s.width) * 4);
    s.sums.assign(std::size_t(s.target.width()) * 4, 0);
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t y = 0; y < s.height; ++y) {
            png_read_row(png, s.row.data(), nullptr);
            // Only the last pass of an interlaced picture gives whole rows: the odd ones.
            if (passes > 1 && (pass != passes - 1 || y % 2 == 0)) continue;
            addRow(s, y);
        }
    }
    flushBand(s, s.target.height());
    return s.band >= 0;
}

}  // namespace

std::optional<QImage> ScaledPngDecoder::decode(QIODevice& device, QSize target, qint64 maxPixels) {
    if (target.isEmpty()) return std::nullopt;
    const auto state = std::make_unique<State>();
    state->device = &device;
    state->target = target;
    state->maxPixels = maxPixels;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, state.get(), readFromDevice);
    const bool read = readScaled(png, info, *state);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) return std::nullopt;
    return std::move(state->image);
}

}  // namespace tovra
