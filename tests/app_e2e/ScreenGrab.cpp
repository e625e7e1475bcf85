/*
 * Reads pixels of the X root window over a connection of its own and turns them into an RGB32
 * image. The request is clipped to the screen first, then the root visual and the server's pixmap
 * formats say how to decode the raw reply. Each pixel is put together from its bytes in the
 * server's order and split by the visual's channel masks. Every step that fails gives a null
 * image.
 */
#include "tests/app_e2e/ScreenGrab.h"

#include <xcb/xcb.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tovra::test {

namespace {

// Closes the connection on every return path, also after a failed connect: xcb_connect hands back
// an object even then, and it must be released.
struct Connection {
    xcb_connection_t* handle;
    ~Connection() { xcb_disconnect(handle); }
};

// The bits of a pixel that `mask` selects, scaled to 0…255.
int channel(std::uint32_t pixel, std::uint32_t mask) {
    // Without this, countr_zero would give 32 and the shifts below would be undefined.
    if (mask == 0) return 0;
    const std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    const std::uint32_t top = mask >> std::countr_zero(mask);
    // With mask 0xF800, `top` is 31, so a value of 31 gives 255 and 16 gives 131.
    return static_cast<int>(value * 255 / top);
}

}  // namespace

QImage grabScreen(const QRect& area) {
    int screenNumber = 0;
    Connection connection{xcb_connect(nullptr, &screenNumber)};
    if (xcb_connection_has_error(connection.handle)) return {};
    const xcb_setup_t* setup = xcb_get_setup(connection.handle);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return {};
    const xcb_screen_t& screen = *screens.data;

    const QRect whole(0, 0, screen.width_in_pixels, screen.height_in_pixels);
    // A root window read that reaches past the screen's edge fails as a whole, so the area is cut
    // down first.
    const QRect wanted = area.isNull() ? whole : area.intersected(whole);
    if (wanted.isEmpty()) return {};

    // How the root window's pixels are laid out: its visual's channel masks, its depth's bits
    // per pixel and the server's byte order.
    const xcb_visualtype_t* visual = nullptr;
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem && !visual;
         xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen.root_visual) visual = visuals.data;
        }
    }
    if (!visual) return {};

    xcb_get_image_cookie_t cookie =
        xcb_get_image(connection.handle, XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, static_cast<int16_t>(wanted.x()),
                      static_cast<int16_t>(wanted.y()), static_cast<uint16_t>(wanted.width()),
                      static_cast<uint16_t>(wanted.height()), ~0u);
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection.handle, cookie, nullptr), &std::free);
    if (!reply) return {};

    int bitsPerPixel = 0, pad = 0;
    for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == reply->depth) {
            bitsPerPixel = formats.data->bits_per_pixel;
            pad = formats.data->scanline_pad;
        }
    }
    // Pictures of 16, 24 or 32 bits a pixel; the test servers hold depth 24 in 32.
    if (bitsPerPixel % 8 != 0 || bitsPerPixel < 16 || bitsPerPixel > 32 || pad == 0) return {};
    const int bytesPerPixel = bitsPerPixel / 8;
    // Rows are padded up to a multiple of `pad` bits: 3 pixels of 24 bits with a pad of 32 take 12
    // bytes, not 9.
    const int stride = (wanted.width() * bitsPerPixel + pad - 1) / pad * (pad / 8);
    const uint8_t* data = xcb_get_image_data(reply.get());
    // The loops below index by `stride` alone, so a shorter reply must stop here.
    if (xcb_get_image_data_length(reply.get()) < stride * wanted.height()) return {};

    const bool mostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    QImage image(wanted.size(), QImage::Format_RGB32);
    for (int y = 0; y < wanted.height(); ++y) {
        const uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < wanted.width(); ++x) {
            std::uint32_t pixel = 0;
            for (int b = 0; b < bytesPerPixel; ++b) {
                // With 4 bytes a pixel, byte 0 moves up 24 bits when the most significant comes
                // first, otherwise 0.
                const int shift = mostSignificantFirst ? (bytesPerPixel - 1 - b) * 8 : b * 8;
                pixel |= std::uint32_t(row[x * bytesPerPixel + b]) << shift;
            }
            out[x] = qRgb(channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                          channel(pixel, visual->blue_mask));
        }
    }
    return image;
}

}  // namespace tovra::test
