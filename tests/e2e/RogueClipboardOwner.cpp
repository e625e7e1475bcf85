// A clipboard owner that misbehaves, for the end-to-end tests. Modes:
//   silent   takes the clipboard and never answers a request
//   garbage  answers every request, TARGETS included, with random bytes of the wrong type
//   huge     offers "image/png" and streams 200 MB of it incrementally, announcing no size
//   slowpicture  offers "image/png" and "image/jpeg" of one picture, as a toolkit that
//                converts on request does, and takes 2 s to answer for the PNG
//   hiddenhint   offers a text, then 300 other types, then the password manager's hint last
//   buriedtext   offers 300 other types, then the text "found past the others"
//   fleeting     offers the text "copied, then gone" and quits 100 ms after handing it over
// Prints "owned" once it owns the clipboard; exits when another client takes it over.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <random>
#include <string>
#include <vector>

#include "XcbAtom.h"

namespace {

// Tells the requestor how its request ended. Time, selection and target are echoed so it can match
// the answer to what it asked. A real `property` must already hold the data when this is called;
// `XCB_ATOM_NONE` means refused.
void notify(xcb_connection_t* c, const xcb_selection_request_event_t* request, xcb_atom_t property) {
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request->time;
    event.requestor = request->requestor;
    event.selection = request->selection;
    event.target = request->target;
    event.property = property;
    xcb_send_event(c, 0, request->requestor, 0, reinterpret_cast<const char*>(&event));
}

// One incremental picture transfer, identified by the requestor's window and property. `sent`
// counts bytes written so far, and `finished` is set once the empty closing chunk is out. Entries
// stay in the list afterwards and are skipped.
struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    std::size_t sent = 0;
    bool finished = false;
};

}  // namespace

// Takes the clipboard, then serves one event at a time on a single thread, so a sleep in one
// branch also delays the requests queued behind it. Returns 2 without an X connection and 3 if the
// clipboard could not be taken.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "silent";
    // The total is a whole number of chunks: 200 MB / 256 KB = 800.
    constexpr std::size_t kTotal = 200u * 1024 * 1024;
    constexpr std::size_t kChunk = 256u * 1024;

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 2;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    const xcb_window_t window = xcb_generate_id(c);
    // Selection requests and the loss of the selection arrive without being asked for in this
    // mask.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      it.data->root_visual, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t clipboard = intern(c, "CLIPBOARD");
    const xcb_atom_t targets = intern(c, "TARGETS");
    const xcb_atom_t incr = intern(c, "INCR");
    const xcb_atom_t png = intern(c, "image/png");
    const xcb_atom_t jpeg = intern(c, "image/jpeg");
    const xcb_atom_t utf8 = intern(c, "UTF8_STRING");
    // The answer to TARGETS in the two long-list modes. With "hiddenhint" it grows to 303 entries:
    // these two, 300 fillers and the hint.
    std::vector<xcb_atom_t> manyTypes{targets, utf8};
    if (mode == "hiddenhint") {
        for (int i = 0; i < 300; ++i) manyTypes.push_back(intern(c, ("application/x-filler-" + std::to_string(i)).c_str()));
        manyTypes.push_back(intern(c, "x-kde-passwordManagerHint"));
    }
    if (mode == "buriedtext") {
        // Starts the list afresh so that the text is not also near the front; it ends up as the
        // last of 302 entries.
        manyTypes = {targets};
        for (int i = 0; i < 300; ++i) manyTypes.push_back(intern(c, ("application/x-filler-" + std::to_string(i)).c_str()));
        manyTypes.push_back(utf8);
    }
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    // Taking the selection has no reply of its own, so the server is asked who owns it now.
    // "owned" is printed only after that confirms it.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owned = owner && owner->owner == window;
    std::free(owner);
    if (!owned) return 3;
    std::puts("owned");
    // Standard output is buffered when it is a pipe, and a test waiting for the line would not see
    // it without this.
    std::fflush(stdout);

    std::mt19937 random(42);
    // Reused for each increment, so streaming 200 MB needs just 256 KB here.
    std::vector<uint8_t> chunk(kChunk, 0x5a);
    std::vector<Transfer> transfers;
    // The wait also returns null when the connection breaks, which ends the loop.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // Drops the top bit, which marks events sent by another client.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            break;
        }
        // In "silent" mode a request falls through to the free below and gets no answer, not even
        // a refusal.
        if (type == XCB_SELECTION_REQUEST && mode != "silent") {
            auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            // A requestor may leave the property unset; by convention the target's name then
            // serves as the property.
            const xcb_atom_t property = request->property ? request->property : request->target;
            // Tested before the target is looked at, so TARGETS gets junk as well.
            if (mode == "garbage") {
                std::vector<uint8_t> junk(64);
                for (auto& byte : junk) byte = static_cast<uint8_t>(random());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_INTEGER, 8,
                                    static_cast<uint32_t>(junk.size()), junk.data());
                notify(c, request, property);
            } else if (mode == "hiddenhint" || mode == "buriedtext") {
                // Hundreds of types offered and only the text answered: the password
                // manager's hint, or the text itself, comes after them.
                if (request->target == targets) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                                        static_cast<uint32_t>(manyTypes.size()), manyTypes.data());
                    notify(c, request, property);
                } else if (request->target == utf8) {
                    const std::string bytes = mode == "hiddenhint" ? "hunter2" : "found past the others";
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, utf8, 8,
                                        static_cast<uint32_t>(bytes.size()), bytes.data());
                    notify(c, request, property);
                } else {
                    // The hint itself is refused too, so a reader can learn of it only from its
                    // name in the list.
                    notify(c, request, XCB_ATOM_NONE);
                }
            } else if (mode == "fleeting" && request->target == targets) {
                const xcb_atom_t offered[] = {targets, utf8};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32, 2,
                                    offered);
                notify(c, request, property);
            } else if (mode == "fleeting" && request->target == utf8) {
                const std::string bytes = "copied, then gone";
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, utf8, 8,
                                    static_cast<uint32_t>(bytes.size()), bytes.data());
                notify(c, request, property);
                // Sent before the sleep, as the flush at the end of the loop is not reached from
                // here. The data sits on the requestor's window and so outlives this program.
                xcb_flush(c);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                std::free(event);
                break;
            } else if (mode == "fleeting") {
                notify(c, request, XCB_ATOM_NONE);
            } else if (mode == "slowpicture" && request->target == targets) {
                const xcb_atom_t offered[] = {targets, png, jpeg};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32, 3,
                                    offered);
                notify(c, request, property);
            } else if (mode == "slowpicture" && (request->target == png || request->target == jpeg)) {
                const bool isPng = request->target == png;
                // The loop is blocked meanwhile, so a JPEG request arriving now waits as well.
                if (isPng) std::this_thread::sleep_for(std::chrono::seconds(2));  // encoding a large picture
                // The two texts differ so that a test can tell which format was read.
                const std::string bytes = isPng ? "PNG picture" : "JPEG picture";
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, request->target, 8,
                                    static_cast<uint32_t>(bytes.size()), bytes.data());
                notify(c, request, property);
            } else if (request->target == targets) {
                const xcb_atom_t offered[] = {targets, png};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32, 2,
                                    offered);
                notify(c, request, property);
            } else if (request->target == png) {
                const uint32_t announced = 0;  // a lie: no size up front
                const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                // The requestor deletes the property to ask for the next chunk. Watching its
                // window has to begin before it is notified, or the first deletion could be missed
                // and the transfer would stall. Event masks are kept per client, so the
                // requestor's own selection is unaffected.
                xcb_change_window_attributes(c, request->requestor, XCB_CW_EVENT_MASK, &watch);
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, incr, 32, 1, &announced);
                notify(c, request, property);
                transfers.push_back({request->requestor, property});
            } else {
                notify(c, request, XCB_ATOM_NONE);
            }
        }
        if (type == XCB_PROPERTY_NOTIFY) {
            auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
            for (Transfer& t : transfers) {
                // Our own writes raise property events too, with the state for a new value.
                // Without the check for a deletion, each chunk would trigger the next before the
                // requestor had read it.
                if (t.finished || change->window != t.requestor || change->atom != t.property ||
                    change->state != XCB_PROPERTY_DELETE)
                    continue;
                // After 800 chunks `sent` equals `kTotal`, so the next deletion is answered with
                // zero bytes, which tells the requestor that the data is complete.
                const std::size_t size = t.sent < kTotal ? kChunk : 0;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, t.requestor, t.property, png, 8,
                                    static_cast<uint32_t>(size), chunk.data());
                t.sent += size;
                t.finished = size == 0;
            }
        }
        std::free(event);
        // Requests are buffered by the library; the answers must go out before the loop blocks
        // waiting again.
        xcb_flush(c);
    }
    // Closing the connection destroys the window, so after "fleeting" quits the clipboard is left
    // without an owner unless another client has taken it.
    xcb_disconnect(c);
    return 0;
}
