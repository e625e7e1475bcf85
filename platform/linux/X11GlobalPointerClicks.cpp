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
// Presses the reader keeps for the filter: more than a busy main thread falls behind by.
constexpr std::size_t kKeptPresses = 32;

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::uint8_t extensionOpcode(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    return extension && extension->present ? extension->major_opcode : 0;
}

// The raw press an event is, or null.
const xcb_input_raw_button_press_event_t* rawPress(const xcb_generic_event_t* event, std::uint8_t opcode) {
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return nullptr;
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (generic->extension != opcode || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS) return nullptr;
    return reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
}

void selectRawPresses(xcb_connection_t* c, xcb_window_t root, bool on) {
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask = on ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS : 0;
    xcb_input_xi_select_events(c, root, 1, &mask.head);
    xcb_flush(c);
}

}  // namespace

X11GlobalPointerClicks::X11GlobalPointerClicks() {
    xcb_connection_t* c = qtConnection();
    if (!c) return;
    // Qt negotiates its XInput 2 version on its connection; asking again with another version
    // would be refused, and every server that has the extension speaks XInput 2.
    opcode_ = extensionOpcode(c);
    if (!opcode_) return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (!screens.rem) return;
    connection_ = c;
    root_ = screens.data->root;
    QCoreApplication::instance()->installNativeEventFilter(this);
    startReader();
}

void X11GlobalPointerClicks::startReader() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const std::uint8_t opcode = extensionOpcode(c);
    std::unique_ptr<xcb_input_xi_query_version_reply_t, decltype(&std::free)> version(
        opcode ? xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr) : nullptr,
        &std::free);
    // The same server as Qt's, or its windows would mean nothing here.
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    const bool usable = version && version->major_version >= 2 && screens.rem && screens.data->root == root_;
    wake_ = usable ? eventfd(0, EFD_CLOEXEC) : -1;
    if (wake_ < 0) {
        xcb_disconnect(c);
        return;
    }
    readerConnection_ = c;
    readerOpcode_ = opcode;
    reader_ = std::thread([this] { readPresses(); });
}

X11GlobalPointerClicks::~X11GlobalPointerClicks() {
    if (readerConnection_) {
        const std::uint64_t one = 1;
        (void)::write(wake_, &one, sizeof one);
        reader_.join();
        ::close(wake_);
        xcb_disconnect(readerConnection_);
        readerConnection_ = nullptr;  // its selection went with it; select() below must not touch it
    }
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
    // The master devices only, so Qt's own selection for all devices on the root stays. The
    // reader's connection is shared with its thread, which xcb allows.
    selectRawPresses(connection_, root_, on);
    if (readerConnection_) selectRawPresses(readerConnection_, root_, on);
    selected_ = on;
}

void X11GlobalPointerClicks::readPresses() {
    pollfd waits[2] = {{xcb_get_file_descriptor(readerConnection_), POLLIN, 0}, {wake_, POLLIN, 0}};
    while (!xcb_connection_has_error(readerConnection_)) {
        // Events read along with a reply wait in xcb's queue without the socket turning readable.
        while (xcb_generic_event_t* event = xcb_poll_for_event(readerConnection_)) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
            const auto* raw = rawPress(event, readerOpcode_);
            if (!raw) continue;
            NativePress press = pointerNow(readerConnection_, raw->time, static_cast<int>(raw->detail));
            std::lock_guard lock(readMutex_);
            read_.push_back(std::move(press));
            if (read_.size() > kKeptPresses) read_.pop_front();
        }
        if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
        if (waits[1].revents != 0) return;
    }
}

bool X11GlobalPointerClicks::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !selected_) return false;
    const auto* raw = rawPress(static_cast<xcb_generic_event_t*>(message), opcode_);
    if (!raw) return false;
    const NativePress press = pressAt(raw->time, static_cast<int>(raw->detail));
    const QPoint at = fromNativePixels(press.position);
    observers_.notify(GlobalButtonPress{press.button, at.x(), at.y(), press.windows});
    return false;  // others (Qt included) see it too
}

X11GlobalPointerClicks::NativePress X11GlobalPointerClicks::pressAt(std::uint32_t time, int button) {
    {
        std::lock_guard lock(readMutex_);
        for (auto it = read_.begin(); it != read_.end(); ++it) {
            if (it->time != time || it->button != button) continue;
            NativePress found = std::move(*it);
            // Older ones were Qt's before this one, or never will be.
            read_.erase(read_.begin(), std::next(it));
            return found;
        }
    }
    return pointerNow(connection_, time, button);
}

X11GlobalPointerClicks::NativePress X11GlobalPointerClicks::pointerNow(xcb_connection_t* c, std::uint32_t time,
                                                                       int button) const {
    // The server's own answer, in stacking order: the child of the root under the pointer,
    // then its child there, and so on. A press goes to the innermost of these.
    NativePress press{time, button, {}, {}};
    xcb_window_t parent = root_;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, parent), nullptr), &std::free);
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
