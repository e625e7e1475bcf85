/*
 * Two event sources feed listings_, and listsAreCurrent puts its question to it with the present
 * time. A clipboard change that leaves us the owner records the formats of the new content. A
 * TARGETS request for that content, seen before Qt handles it, records which window asked and
 * when.
 */
#include "platform/linux/X11ClipboardWatchers.h"

#include <QCoreApplication>
#include <QMimeData>

#include <utility>

#include <xcb/xcb.h>

namespace tovra {

X11ClipboardWatchers::X11ClipboardWatchers(std::shared_ptr<X11Connection> x11, QClipboard* clipboard,
                                           QObject* parent)
    : QObject(parent), clipboard_(clipboard) {
    // Without a live connection both atoms stay 0, and the event filter then gives up at its first
    // test.
    if (x11 && x11->isAlive()) {
        clipboardAtom_ = x11->atom("CLIPBOARD");
        targetsAtom_ = x11->atom("TARGETS");
    }
    if (clipboard_) {
        connect(clipboard_, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            // The signal also comes for the other selection modes and when another program takes
            // the clipboard; neither touches the listings.
            if (mode != QClipboard::Clipboard || !clipboard_->ownsClipboard()) return;
            // Our own data: its formats are what Qt lists to requestors.
            ClipboardListings::Formats formats;
            if (const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard))
                for (const QString& format : data->formats()) formats.insert(format.toStdString());
            listings_.contentChanged(std::move(formats));
        });
    }
    if (auto* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

X11ClipboardWatchers::~X11ClipboardWatchers() {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool X11ClipboardWatchers::listsAreCurrent() const {
    return listings_.listsAreCurrent(ClipboardListings::Clock::now());
}

bool X11ClipboardWatchers::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (clipboardAtom_ == 0 || !listings_.hasContent() || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type marks an event sent by another client through SendEvent, so it
    // is masked off before comparing.
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
    const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
    if (request->selection != clipboardAtom_ || request->target != targetsAtom_ || !clipboard_->ownsClipboard())
        return false;
    listings_.listed(request->requestor, ClipboardListings::Clock::now());
    return false;  // Qt answers the request as always
}

}  // namespace tovra
