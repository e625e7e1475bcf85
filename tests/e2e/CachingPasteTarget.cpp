// A paste target that keeps the list of the clipboard's formats for a while, as LibreOffice
// does, for the end-to-end tests: Ctrl+V asks the owner for its TARGETS only when the list it
// has is older than its lifetime, whatever happened to the clipboard since, and then requests
// the best format of the list (text/html, else UTF8_STRING). It reports on standard output:
//   "ready <pid>"                 once its window is mapped
//   "listed <n>"                  after each TARGETS answer (n formats)
//   "pasted <target> <data>"      a paste that got its data
//   "refused <target>"            a paste whose format the owner does not have
// Argument: the list's lifetime in milliseconds (default 2000).
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "XcbAtom.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string atomName(xcb_connection_t* c, xcb_atom_t atom) {
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    std::string name;
    if (reply) name.assign(xcb_get_atom_name_name(reply), static_cast<size_t>(xcb_get_atom_name_name_length(reply)));
    std::free(reply);
    return name;
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const auto lifetime = std::chrono::milliseconds(argc > 1 ? std::atoi(argv[1]) : 2000);
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 2;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel,
                               XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    const char wmClass[] = "cachingtarget\0CachingTarget";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                        wmClass);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    const xcb_atom_t clipboard = intern(c, "CLIPBOARD");
    const xcb_atom_t targets = intern(c, "TARGETS");
    const xcb_atom_t html = intern(c, "text/html");
    const xcb_atom_t utf8 = intern(c, "UTF8_STRING");
    const xcb_atom_t property = intern(c, "CACHING_TARGET_DATA");
    xcb_map_window(c, window);
    xcb_flush(c);

    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* vCodes = xcb_key_symbols_get_keycode(symbols, 'v');
    const xcb_keycode_t vCode = vCodes ? vCodes[0] : 0;
    std::free(vCodes);

    say("ready " + std::to_string(pid));
    std::vector<xcb_atom_t> listed;  // what it believes the clipboard offers
    bool haveList = false;
    Clock::time_point listedAt;
    bool pasting = false;
    xcb_atom_t asked = XCB_ATOM_NONE;  // the format a paste waits for
    const auto requestBest = [&] {
        asked = utf8;
        for (xcb_atom_t a : listed)
            if (a == html) asked = html;
        xcb_convert_selection(c, window, clipboard, asked, property, XCB_CURRENT_TIME);
        xcb_flush(c);
    };

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            if (key->detail == vCode && (key->state & XCB_MOD_MASK_CONTROL) && !pasting) {
                pasting = true;
                if (haveList && Clock::now() - listedAt < lifetime) {
                    requestBest();
                } else {
                    xcb_convert_selection(c, window, clipboard, targets, property, XCB_CURRENT_TIME);
                    xcb_flush(c);
                }
            }
        } else if (type == XCB_SELECTION_NOTIFY) {
            auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            xcb_get_property_reply_t* reply = nullptr;
            if (notify->property != XCB_ATOM_NONE) {
                reply = xcb_get_property_reply(
                    c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
            }
            if (notify->target == targets) {
                listed.clear();
                if (reply && reply->format == 32) {
                    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
                    const int n = xcb_get_property_value_length(reply) / 4;
                    listed.assign(atoms, atoms + n);
                }
                haveList = true;
                listedAt = Clock::now();
                say("listed " + std::to_string(listed.size()));
                requestBest();
            } else if (notify->target == asked) {
                if (reply) {
                    const std::string data(static_cast<const char*>(xcb_get_property_value(reply)),
                                           static_cast<size_t>(xcb_get_property_value_length(reply)));
                    say("pasted " + atomName(c, asked) + " " + data);
                } else {
                    say("refused " + atomName(c, asked));
                }
                pasting = false;
            }
            std::free(reply);
        }
        std::free(event);
    }
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
    return 0;
}
