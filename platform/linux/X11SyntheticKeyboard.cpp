/*
 * Pastes into the active window by faking keys through the XTEST extension. A request waits on a
 * timer for held modifiers and outdated watcher lists, each up to its own limit, then asks whether
 * the paste is still wanted. Only then is the shortcut picked from the window's class: Ctrl+V,
 * Ctrl+Shift+V for terminals, or Shift+Insert for those that paste the primary selection, to which
 * the clipboard's text is copied first. The outcome goes to a callback.
 */
#include "platform/linux/X11SyntheticKeyboard.h"

#include "core/AsciiText.h"
#include "platform/linux/MimeTypeMapping.h"

#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

namespace tovra {

X11SyntheticKeyboard::X11SyntheticKeyboard(std::shared_ptr<X11Connection> x11, QClipboard* clipboard,
                                           QObject* parent)
    : QObject(parent), x11_(std::move(x11)), clipboard_(clipboard) {}

bool X11SyntheticKeyboard::isTrusted() { return x11_ && x11_->isAlive() && x11_->hasExtension("XTEST"); }

bool X11SyntheticKeyboard::isTerminalClass(std::string_view wmClassName) {
    static constexpr std::array<std::string_view, 28> terminals{
        "xterm", "uxterm", "rxvt", "urxvt", "rxvt-unicode", "gnome-terminal", "gnome-terminal-server",
        "org.gnome.terminal", "org.gnome.console", "kgx", "konsole", "org.kde.konsole", "xfce4-terminal",
        "mate-terminal", "lxterminal", "qterminal", "terminator", "tilix", "com.gexperts.tilix", "alacritty",
        "kitty", "st", "st-256color", "foot", "org.wezfurlong.wezterm", "terminology", "sakura", "guake"};
    const std::string name = asciiLowercased(wmClassName);
    // Whole names are compared, so a class that merely contains "xterm" does not match.
    return std::find(terminals.begin(), terminals.end(), name) != terminals.end();
}

// Five of these names are in the terminal list too; postKeystroke() tests this result first, so
// Shift+Insert wins.
bool X11SyntheticKeyboard::pastesPrimarySelection(std::string_view wmClassName) {
    static constexpr std::array<std::string_view, 7> terminals{"xterm", "uxterm", "rxvt", "urxvt", "rxvt-unicode",
                                                               "mrxvt", "aterm"};
    const std::string name = asciiLowercased(wmClassName);
    return std::find(terminals.begin(), terminals.end(), name) != terminals.end();
}

bool X11SyntheticKeyboard::copyOwnClipboardTextToPrimary() {
    if (!clipboard_ || !clipboard_->supportsSelection() || !clipboard_->ownsClipboard()) return false;
    const QMimeData* own = clipboard_->mimeData(QClipboard::Clipboard);  // ours: no transfer
    if (!own || !own->hasText() || own->text().isEmpty()) return false;
    auto* primary = new QMimeData;
    primary->setText(own->text());
    // Marked like the clipboard's content: ours, and concealed when that is.
    for (const QString& format : own->formats()) {
        if (MimeTypeMapping::isCaptureMarker(format.toStdString())) primary->setData(format, own->data(format));
    }
    clipboard_->setMimeData(primary, QClipboard::Selection);
    // Without ownership, Shift+Insert would paste whatever another application has selected.
    if (!clipboard_->ownsSelection()) return false;
    // Offered for this paste only: the clip, a secret perhaps, must not stay on offer to every
    // middle click. A transfer under way keeps its own copy of the bytes.
    QTimer::singleShot(primaryOffer, this, [this, offered = QPointer<QMimeData>(primary)] {
        // The pointer turns null once the data is deleted, and the comparison leaves a newer
        // selection alone.
        if (offered && clipboard_->mimeData(QClipboard::Selection) == offered.data()) {
            clipboard_->clear(QClipboard::Selection);
        }
    });
    return true;
}

bool X11SyntheticKeyboard::modifiersHeld() {
    if (!isTrusted()) return false;
    xcb_connection_t* c = x11_->xcb();
    xcb_get_modifier_mapping_reply_t* mapping =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    bool held = false;
    if (mapping && keymap) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping);
        const int count = xcb_get_modifier_mapping_keycodes_length(mapping);
        for (int i = 0; i < count && !held; ++i) {
            const xcb_keycode_t code = codes[i];
            // The keymap has one bit per key code: code 37 is byte 4, bit 5. Code 0 marks an
            // unused slot. Caps Lock counts only while its key is down, not while the lock is on.
            if (code != 0 && (keymap->keys[code / 8] & (1u << (code % 8)))) held = true;
        }
    }
    std::free(mapping);
    std::free(keymap);
    return held;
}

// `done` may run inside this call or later from the timer, so callers must cope with both.
// Destroying this object during the wait drops the request without calling it.
void X11SyntheticKeyboard::postPaste(std::function<void(KeystrokeOutcome)> done, std::function<bool()> stillWanted) {
    if (!isTrusted()) {
        if (done) done(KeystrokeOutcome::failed);
        return;
    }
    // `modifiersUp` is false when the wait ran out with a key still held. Nothing is typed then,
    // since that key would change the shortcut.
    auto post = [this, done = std::move(done), stillWanted = std::move(stillWanted)](bool modifiersUp) {
        KeystrokeOutcome outcome = KeystrokeOutcome::modifiersHeld;
        if (modifiersUp) {
            // Asked only now: a lock, a closed panel, another window in front or a panel of
            // ours opened during the wait calls the paste off.
            if ((stillWanted && !stillWanted()) || (heldHere_ && heldHere_())) {
                outcome = KeystrokeOutcome::calledOff;
            } else {
                outcome = postKeystroke() ? KeystrokeOutcome::posted : KeystrokeOutcome::failed;
            }
        }
        if (done) done(outcome);
    };
    const auto watchersReady = [this] { return !watchers_ || watchers_->listsAreCurrent(); };
    if (!modifiersHeld() && watchersReady()) {
        post(true);
        return;
    }
    auto* timer = new QTimer(this);
    timer->setInterval(modifierPoll);
    const auto start = std::chrono::steady_clock::now();
    connect(timer, &QTimer::timeout, this, [this, timer, start, watchersReady, post = std::move(post)] {
        const auto waited = std::chrono::steady_clock::now() - start;
        const bool held = modifiersHeld();
        // Both limits count from the same start. Held modifiers end in giving up, whereas outdated
        // lists only delay: after `watcherWait` the paste goes ahead.
        if (held && waited < modifierWait) return;
        if (!held && !watchersReady() && waited < watcherWait) return;
        timer->stop();
        // Not deleted at once, because the timer is still emitting the signal that runs this
        // lambda.
        timer->deleteLater();
        post(!held);
    });
    timer->start();
}

bool X11SyntheticKeyboard::postKeystroke() {
    if (!isTrusted()) return false;
    Display* display = x11_->xlib();
    if (!display) return false;

    // Both stay false when the active window or its class is unknown, which leads to plain Ctrl+V.
    bool terminal = false;
    bool primaryOnly = false;
    if (const auto active = x11_->activeWindow()) {
        if (const auto cls = x11_->wmClass(*active)) {
            primaryOnly = pastesPrimarySelection(cls->first) || pastesPrimarySelection(cls->second);
            terminal = isTerminalClass(cls->first) || isTerminalClass(cls->second);
        }
    }
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    const KeyCode insert = XKeysymToKeycode(display, XK_Insert);

    if (primaryOnly) {
        // Key code 0 means no key carries the symbol. Testing before the first press keeps a
        // failure from leaving a key down, and the primary selection is replaced only if both keys
        // exist.
        if (shift == 0 || insert == 0 || !copyOwnClipboardTextToPrimary()) return false;
        XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, insert, True, CurrentTime);
        XTestFakeKeyEvent(display, insert, False, CurrentTime);
        XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XSync(display, False);
        return true;
    }
    if (control == 0 || v == 0 || (terminal && shift == 0)) return false;

    // Keys go up in reverse order, so V is released with its modifiers still down. The last
    // argument is a delay, and CurrentTime is 0.
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    if (terminal) XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, v, True, CurrentTime);
    XTestFakeKeyEvent(display, v, False, CurrentTime);
    if (terminal) XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    // Sends the buffered events and waits until the server has processed them; true does not mean
    // that the window has pasted.
    XSync(display, False);
    return true;
}

}  // namespace tovra
