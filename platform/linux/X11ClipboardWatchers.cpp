#include "platform/linux/X11ClipboardWatchers.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

namespace tovra {

X11ClipboardWatchers::X11ClipboardWatchers(std::shared_ptr<X11Connection> x11, QClipboard* clipboard,
                                           QObject* parent)
    : QObject(parent), clipboard_(clipboard) {
    if (x11 && x11->isAlive()) {
        clipboardAtom_ = x11->atom("CLIPBOARD");
        targetsAtom_ = x11->atom("TARGETS");
    }
    if (clipboard_) {
        connect(clipboard_, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard && clipboard_->ownsClipboard()) ++content_;
        });
    }
    if (auto* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

X11ClipboardWatchers::~X11ClipboardWatchers() {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool X11ClipboardWatchers::listsAreCurrent() const {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = listings_.begin(); it != listings_.end(); ++it) {
        if (it->second.content != content_ && now - it->second.at < listLifetime) return false;
    }
    return true;
}

bool X11ClipboardWatchers::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (clipboardAtom_ == 0 || content_ == 0 || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
    const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
    if (request->selection != clipboardAtom_ || request->target != targetsAtom_ || !clipboard_->ownsClipboard())
        return false;
    const auto now = std::chrono::steady_clock::now();
    listings_[request->requestor] = Listing{content_, now};
    // Lists too old to matter are forgotten, so the map stays as small as the programs
    // pasting right now.
    for (auto it = listings_.begin(); it != listings_.end();) {
        it = now - it->second.at >= listLifetime ? listings_.erase(it) : std::next(it);
    }
    return false;  // Qt answers the request as always
}

}  // namespace tovra
