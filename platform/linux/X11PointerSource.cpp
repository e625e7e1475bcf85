/*
 * Each read makes one blocking round trip to the X server for the button mask and asks Qt for the
 * position, giving nothing when the connection is gone or the query gets no reply.
 */
#include "platform/linux/X11PointerSource.h"

#include <QCursor>

#include <cstdlib>

#include "platform/linux/X11Connection.h"

namespace tovra {

X11PointerSource::X11PointerSource(std::shared_ptr<X11Connection> x11) : x11_(std::move(x11)) {}

bool X11PointerSource::isAvailable() const { return x11_ && x11_->isAlive(); }

std::optional<PointerState> X11PointerSource::read() {
    if (!isAvailable()) return std::nullopt;
    xcb_connection_t* c = x11_->xcb();
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, x11_->root()), nullptr);
    if (!reply) return std::nullopt;
    constexpr std::uint16_t buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                      XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    // The mask carries modifier keys as well, so it is cut to the five buttons.
    const bool down = (reply->mask & buttons) != 0;
    std::free(reply);
    const QPoint position = QCursor::pos();
    return PointerState{position.x(), position.y(), down};
}

}  // namespace tovra
