#pragma once
#include <QClipboard>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/SyntheticKeyboard.h"
#include "platform/linux/X11ClipboardWatchers.h"
#include "platform/linux/X11Connection.h"

namespace tovra {

// Posts Ctrl+V through XTest, or Ctrl+Shift+V when the focused window belongs to a terminal
// emulator (where Ctrl+V is a control character). xterm and the rxvt family paste nothing on
// Ctrl+Shift+V; their paste key is Shift+Insert, which pastes the PRIMARY selection, so for
// them the text this program put on the clipboard is also put on PRIMARY first (only our own
// clipboard content: another owner's is never transferred here).
//
// The user usually still holds the modifiers of the shortcut that started the paste; those
// would turn Ctrl+V into something else (a Qt program reads Ctrl+Meta+V and does nothing), so
// the keystroke waits (on a timer, never blocking the event loop) until they are released, for
// at most modifierWait; keys still down then mean no keystroke at all.
//
// Programs that keep their own list of the clipboard's formats for a while (LibreOffice) paste
// a new clip in a format of the previous one; given clipboard watchers, the keystroke also
// waits, for at most watcherWait, until no list of an earlier clip of ours that names other
// formats than the clip's is still in use (see X11ClipboardWatchers).
//
// Trusted exactly when there is an X11 connection with the XTEST extension; request and
// settings do nothing (X11 has no such permission).
class X11SyntheticKeyboard final : public QObject, public SyntheticKeyboard {
public:
    static constexpr std::chrono::milliseconds modifierWait{1000};
    static constexpr std::chrono::milliseconds modifierPoll{10};
    static constexpr std::chrono::milliseconds watcherWait{2500};
    // How long a terminal's paste finds the clip in the primary selection.
    static constexpr std::chrono::milliseconds primaryOffer{3000};

    // `clipboard` (Qt's, for PRIMARY) may be null: then terminals that paste PRIMARY get nothing.
    explicit X11SyntheticKeyboard(std::shared_ptr<X11Connection> x11, QClipboard* clipboard = nullptr,
                                  QObject* parent = nullptr);

    bool isTrusted() override;
    void requestTrust() override {}
    void openTrustSettings() override {}
    void postPaste(std::function<void(KeystrokeOutcome)> done = {}, std::function<bool()> stillWanted = {}) override;

    // The programs to wait for before a keystroke (none by default); must outlive the keyboard.
    void setClipboardWatchers(X11ClipboardWatchers* watchers) { watchers_ = watchers; }
    // Whether this program holds the keyboard now (a panel's grab, an open menu): a keystroke
    // would then reach it instead of the focused window, so none is posted (called off).
    void setKeyboardHeldHere(std::function<bool()> heldHere) { heldHere_ = std::move(heldHere); }

    // Whether a WM_CLASS (instance or class name) belongs to a terminal emulator.
    static bool isTerminalClass(std::string_view wmClassName);
    // Whether a WM_CLASS belongs to a terminal that pastes only PRIMARY (xterm, rxvt family).
    static bool pastesPrimarySelection(std::string_view wmClassName);
    // Whether any key bound to a modifier is held down now.
    bool modifiersHeld();

private:
    bool postKeystroke();
    // Puts the text of our own clipboard content on PRIMARY; false when there is none.
    bool copyOwnClipboardTextToPrimary();

    std::shared_ptr<X11Connection> x11_;
    QClipboard* clipboard_;
    X11ClipboardWatchers* watchers_ = nullptr;
    std::function<bool()> heldHere_;
};

}  // namespace tovra
