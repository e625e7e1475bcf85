#include "platform/linux/X11GlobalPointerClicks.h"

#include <QCursor>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace tovra {

namespace {

// Deeper than any real window tree; bounds the walk if the tree changes under it.
constexpr int kMaxDepth = 16;

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

X11GlobalPointerClicks::X11GlobalPointerClicks() {
    xcb_connection_t* c = qtConnection();
    if (!c) return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present) return;
    // Qt negotiates its XInput 2 version on this connection; asking again with another
    // version would be refused, and every server that has the extension speaks XInput 2.
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) return;
    connection_ = c;
    root_ = screens.data->root;
    opcode_ = extension->major_opcode;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11GlobalPointerClicks::~X11GlobalPointerClicks() {
    // Qt's connection goes with the application; after that there is nothing to undo.
    if (!connection_ || !QCoreApplication::instance()) return;
    select(false);
    QCoreApplication::instance()->removeNativeEventFilter(this);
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
    // The master devices only, so Qt's own selection for all devices on the root stays.
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask = on ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS : 0;
    xcb_input_xi_select_events(connection_, root_, 1, &mask.head);
    xcb_flush(connection_);
    selected_ = on;
}

bool X11GlobalPointerClicks::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !selected_) return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
    auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
    if (generic->extension != opcode_ || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS) return false;
    auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
    const QPoint position = QCursor::pos();
    observers_.notify(GlobalButtonPress{static_cast<int>(raw->detail), position.x(), position.y(), windowsUnderPointer()});
    return false;  // others (Qt included) see it too
}

std::vector<std::uint64_t> X11GlobalPointerClicks::windowsUnderPointer() const {
    // The server's own answer, in stacking order: the child of the root under the pointer,
    // then its child there, and so on. A press goes to the innermost of these.
    std::vector<std::uint64_t> windows;
    xcb_window_t parent = root_;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, parent), nullptr);
        if (!reply) break;
        const xcb_window_t child = reply->same_screen ? reply->child : xcb_window_t{XCB_WINDOW_NONE};
        std::free(reply);
        if (child == XCB_WINDOW_NONE) break;
        windows.push_back(child);
        parent = child;
    }
    return windows;
}

}  // namespace tovra
