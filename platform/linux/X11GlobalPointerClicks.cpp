#include "platform/linux/X11GlobalPointerClicks.h"

#include <QGuiApplication>
#include <QScreen>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace tovra {

namespace {

// Deeper than any real window tree; bounds the walk if the tree changes under it.
constexpr int kMaxDepth = 16;

bool onX11() {
    return qGuiApp && qGuiApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr;
}

// Whether the server speaks XInput 2 to this connection (asked once, before any selection).
std::uint8_t xinput2Opcode(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present) return 0;
    std::unique_ptr<xcb_input_xi_query_version_reply_t, decltype(&std::free)> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr), &std::free);
    return version && version->major_version >= 2 ? extension->major_opcode : 0;
}

}  // namespace

X11GlobalPointerClicks::X11GlobalPointerClicks() {
    if (!onX11()) return;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    opcode_ = screens.rem ? xinput2Opcode(c) : 0;
    wake_ = opcode_ ? eventfd(0, EFD_CLOEXEC) : -1;
    if (wake_ < 0) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    root_ = screens.data->root;
    reader_ = std::thread([this] { readPresses(); });
}

X11GlobalPointerClicks::~X11GlobalPointerClicks() {
    if (!connection_) return;
    const std::uint64_t one = 1;
    (void)::write(wake_, &one, sizeof one);
    reader_.join();
    ::close(wake_);
    xcb_disconnect(connection_);
}

GlobalPointerClicks::ObserverID X11GlobalPointerClicks::addObserver(
    std::function<void(const GlobalButtonPress&)> pressed) {
    const ObserverID id = observers_.add(std::move(pressed));
    if (connection_) select(true);
    return id;
}

void X11GlobalPointerClicks::removeObserver(ObserverID id) {
    observers_.remove(id);
    if (connection_ && observers_.empty()) select(false);
}

void X11GlobalPointerClicks::select(bool on) {
    if (on == selected_) return;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask = on ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS : 0;
    // xcb connections may be used from several threads: the reader waits on this one meanwhile.
    xcb_input_xi_select_events(connection_, root_, 1, &mask.head);
    xcb_flush(connection_);
    selected_ = on;
}

void X11GlobalPointerClicks::readPresses() {
    pollfd waits[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wake_, POLLIN, 0}};
    while (!xcb_connection_has_error(connection_)) {
        // Events read along with a reply wait in xcb's queue without the socket turning readable.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
            if ((event->response_type & 0x7f) != XCB_GE_GENERIC) continue;
            auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (generic->extension != opcode_ || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS) continue;
            NativePress press = pointerNow(static_cast<int>(reinterpret_cast<xcb_input_raw_button_press_event_t*>(event)->detail));
            QMetaObject::invokeMethod(
                &mainThread_,
                [this, press = std::move(press)] {
                    const QPoint at = fromNativePixels(press.position);
                    observers_.notify(GlobalButtonPress{press.button, at.x(), at.y(), press.windows});
                },
                Qt::QueuedConnection);
        }
        if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
        if (waits[1].revents != 0) return;
    }
}

X11GlobalPointerClicks::NativePress X11GlobalPointerClicks::pointerNow(int button) const {
    // The server's own answer, in stacking order: the child of the root under the pointer,
    // then its child there, and so on. A press goes to the innermost of these.
    NativePress press{button, {}, {}};
    xcb_window_t parent = root_;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, parent), nullptr), &std::free);
        if (!reply) break;
        if (depth == 0) press.position = QPoint(reply->root_x, reply->root_y);
        const xcb_window_t child = reply->same_screen ? reply->child : xcb_window_t{XCB_WINDOW_NONE};
        if (child == XCB_WINDOW_NONE) break;
        press.windows.push_back(child);
        parent = child;
    }
    return press;
}

QPoint X11GlobalPointerClicks::fromNativePixels(QPoint native) {
    // Qt scales each screen about its top-left corner, which keeps its place.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        const QRect nativeRect(logical.topLeft(), (QSizeF(logical.size()) * ratio).toSize());
        if (!nativeRect.contains(native)) continue;
        return logical.topLeft() + ((native - logical.topLeft()).toPointF() / ratio).toPoint();
    }
    return native;
}

}  // namespace tovra
