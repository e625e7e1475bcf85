#pragma once
#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QObject>

#include <cstdint>
#include <memory>

#include "platform/linux/ClipboardListings.h"
#include "platform/linux/X11Connection.h"

namespace tovra {

// The programs that may still paste from a list of our clipboard's formats made for earlier
// content, as seen from the list requests (TARGETS) that reach our clipboard content.
//
// LibreOffice keeps the list a clipboard owner gave it for about two seconds and pastes from
// it without asking again, even when the clipboard has changed since. A paste keystroke for a
// clip written within that time makes it request a format of the previous clip: a plain text
// after an HTML clip fails with "Requested clipboard format is not available", an HTML clip
// after a text one is pasted as bare text. The paste keystroke therefore waits
// (X11SyntheticKeyboard) until every list given out for earlier content of ours that names
// other formats than the current content offers is out of use (ClipboardListings decides).
//
// Thread: main thread only. Ownership: installs itself as a native event filter of the
// application for its lifetime; does not own the clipboard, which must outlive it.
class X11ClipboardWatchers final : public QObject, public QAbstractNativeEventFilter {
public:
    X11ClipboardWatchers(std::shared_ptr<X11Connection> x11, QClipboard* clipboard, QObject* parent = nullptr);
    ~X11ClipboardWatchers() override;

    // Whether no program may still paste our current content from a list made for earlier
    // content that names other formats.
    bool listsAreCurrent() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QClipboard* clipboard_;
    std::uint32_t clipboardAtom_ = 0;
    std::uint32_t targetsAtom_ = 0;
    ClipboardListings listings_;
};

}  // namespace tovra
