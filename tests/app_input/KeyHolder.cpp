// Another X client holding a key combination: grabs it on the root window, says "held" (or
// "refused") on standard output, and keeps the grab until its standard input closes or it is
// killed. Usage: tovra_input_key_holder <keysym, hex> <modifier mask>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <keysym hex> <modifier mask>\n", argv[0]);
        return 64;
    }
    const auto keysym = static_cast<xcb_keysym_t>(std::strtoul(argv[1], nullptr, 16));
    const auto mask = static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 0));
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!codes || codes[0] == XCB_NO_SYMBOL) return 1;
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, it.data->root, mask, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(codes);
    if (error) {
        std::printf("refused\n");
        std::fflush(stdout);
        std::free(error);
        return 2;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char buffer[64];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
    return 0;
}
