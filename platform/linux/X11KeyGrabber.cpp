#include "platform/linux/X11KeyGrabber.h"

#include <QSocketNotifier>
#include <QTimer>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>

#include "platform/linux/X11Connection.h"

namespace tovra {
namespace {

constexpr std::uint8_t kBadAccess = 10;
// The modifiers a chord is matched on; Lock and Num Lock are ignored.
constexpr std::uint16_t kLockMask = XCB_MOD_MASK_LOCK;

// Key codes that produce `keysym`, from the keysym table.
std::vector<xcb_keycode_t> keycodesFor(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
    std::vector<xcb_keycode_t> out;
    if (!symbols || keysym == 0) return out;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!codes) return out;
    for (xcb_keycode_t* c = codes; *c != XCB_NO_SYMBOL; ++c) out.push_back(*c);
    std::free(codes);
    return out;
}

}  // namespace

X11KeyGrabber::X11KeyGrabber(std::string_view platformName, QObject* parent)
    : QObject(parent), x11_(X11Connection::open(platformName)) {
    if (!x11_) return;
    symbols_ = xcb_key_symbols_alloc(x11_->xcb());
    readModifierMasks();
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(x11_->xcb()), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

X11KeyGrabber::~X11KeyGrabber() {
    if (x11_) {
        for (const auto& [id, grab] : grabs_) release(grab, masks_.numLock);
        xcb_flush(x11_->xcb());
    }
    if (symbols_) xcb_key_symbols_free(symbols_);
}

bool X11KeyGrabber::isAvailable() const { return x11_ && x11_->isAlive() && symbols_; }

std::uint32_t X11KeyGrabber::keysymFor(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return XK_a + static_cast<std::uint32_t>(qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35) return XK_F1 + static_cast<std::uint32_t>(qtKey - Qt::Key_F1);
    // Digits, punctuation and the Latin-1 letters share their codes with the keysyms.
    if (qtKey >= 0x20 && qtKey <= 0x7e) return static_cast<std::uint32_t>(qtKey);
    if (qtKey >= 0xa0 && qtKey <= 0xff) return static_cast<std::uint32_t>(qtKey);
    switch (qtKey) {
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Insert: return XK_Insert;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Pause: return XK_Pause;
    case Qt::Key_Print: return XK_Print;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_PageDown: return XK_Next;
    case Qt::Key_Menu: return XK_Menu;
    case Qt::Key_Help: return XK_Help;
    default: return 0;
    }
}

std::uint16_t X11KeyGrabber::modifierMask(std::uint8_t modifiers) const {
    std::uint16_t mask = 0;
    if (modifiers & shiftModifier) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & controlModifier) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & altModifier) mask |= masks_.alt;
    if (modifiers & superModifier) mask |= masks_.super;
    return mask;
}

std::vector<std::uint16_t> X11KeyGrabber::lockVariants(std::uint16_t numLock) {
    return {0, kLockMask, numLock, static_cast<std::uint16_t>(kLockMask | numLock)};
}

void X11KeyGrabber::readModifierMasks() {
    masks_ = Masks{};
    xcb_connection_t* c = x11_->xcb();
    xcb_get_modifier_mapping_reply_t* reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (!reply) return;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    // The modifier bit (Mod1…Mod5) that holds one of the keysyms' key codes; 0 when none does.
    auto bitHolding = [&](std::initializer_list<xcb_keysym_t> keysyms) -> std::uint16_t {
        for (xcb_keysym_t keysym : keysyms) {
            for (xcb_keycode_t code : keycodesFor(symbols_, keysym)) {
                for (int mod = 3; mod < 8; ++mod) {
                    for (int i = 0; i < perModifier; ++i) {
                        if (codes[mod * perModifier + i] == code) return static_cast<std::uint16_t>(1u << mod);
                    }
                }
            }
        }
        return 0;
    };
    if (const std::uint16_t bit = bitHolding({XK_Alt_L, XK_Alt_R, XK_Meta_L})) masks_.alt = bit;
    if (const std::uint16_t bit = bitHolding({XK_Super_L, XK_Super_R})) masks_.super = bit;
    if (const std::uint16_t bit = bitHolding({XK_Num_Lock})) masks_.numLock = bit;
    std::free(reply);
}

KeyGrabResult X11KeyGrabber::grab(const KeyChord& chord, std::function<void()> onRelease) {
    if (!isAvailable()) return {0, KeyGrabError::unavailable};
    Grab entry{chord, std::move(onRelease), {}, modifierMask(chord.modifiers)};
    const KeyGrabError error = take(entry);
    // Taking the grab waited for the server's answers: what came with them is only in xcb's queue.
    readEventsSoon();
    if (error != KeyGrabError::none) return {0, error};
    const GrabID id = nextID_++;
    grabs_.emplace(id, std::move(entry));
    return {id, KeyGrabError::none};
}

KeyGrabError X11KeyGrabber::take(Grab& entry) {
    entry.keycodes = keycodesFor(symbols_, keysymFor(entry.chord.key));
    if (entry.keycodes.empty()) return KeyGrabError::unknownKey;
    xcb_connection_t* c = x11_->xcb();
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t code : entry.keycodes) {
        for (std::uint16_t lock : lockVariants(masks_.numLock)) {
            cookies.push_back(xcb_grab_key_checked(c, 1, x11_->root(), static_cast<std::uint16_t>(entry.modifiers | lock),
                                                   code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    bool refused = false;
    bool failed = false;
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            (error->error_code == kBadAccess ? refused : failed) = true;
            std::free(error);
        }
    }
    if (!refused && !failed) return KeyGrabError::none;
    // Ungrabbing releases only our own grabs, so the other client keeps its combination.
    release(entry, masks_.numLock);
    xcb_flush(c);
    return refused ? KeyGrabError::heldByAnotherClient : KeyGrabError::unavailable;
}

void X11KeyGrabber::release(const Grab& entry, std::uint16_t numLock) {
    for (xcb_keycode_t code : entry.keycodes) {
        for (std::uint16_t lock : lockVariants(numLock)) {
            xcb_ungrab_key(x11_->xcb(), code, x11_->root(), static_cast<std::uint16_t>(entry.modifiers | lock));
        }
    }
}

void X11KeyGrabber::ungrab(GrabID id) {
    const auto it = grabs_.find(id);
    if (it == grabs_.end()) return;
    release(it->second, masks_.numLock);
    xcb_flush(x11_->xcb());
    for (auto p = pressed_.begin(); p != pressed_.end();) p = p->second == id ? pressed_.erase(p) : std::next(p);
    grabs_.erase(it);
}

void X11KeyGrabber::readEvents() {
    // Everything queued first, so an auto-repeat's release can be told by the press that
    // follows it with the same time stamp.
    std::deque<xcb_generic_event_t*> events;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x11_->xcb())) events.push_back(event);
    if (events.empty()) return;
    while (!events.empty()) {
        xcb_generic_event_t* event = events.front();
        events.pop_front();
        handle(event, events);
        std::free(event);
    }
    // Handling a mapping change waits for the server's answers, and xcb reads the events that
    // came with them into its own queue, where the socket the notifier watches no longer shows
    // them: a combination pressed meanwhile would wait for the next key. So look again, after
    // the other events of this moment (a client that keeps changing the mapping never holds
    // the main thread here).
    readEventsSoon();
}

void X11KeyGrabber::readEventsSoon() {
    QMetaObject::invokeMethod(this, [this] { readEvents(); }, Qt::QueuedConnection);
}

void X11KeyGrabber::handle(xcb_generic_event_t* event, std::deque<xcb_generic_event_t*>& rest) {
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS) {
        const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        const std::uint16_t held = press->state & static_cast<std::uint16_t>(~(kLockMask | masks_.numLock)) & 0xff;
        for (const auto& [id, grab] : grabs_) {
            const bool ours = std::find(grab.keycodes.begin(), grab.keycodes.end(), press->detail) != grab.keycodes.end();
            if (ours && held == grab.modifiers) {
                pressed_[press->detail] = id;
                break;
            }
        }
    } else if (type == XCB_KEY_RELEASE) {
        const auto* release = reinterpret_cast<xcb_key_release_event_t*>(event);
        if (!rest.empty() && (rest.front()->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto* next = reinterpret_cast<xcb_key_press_event_t*>(rest.front());
            if (next->detail == release->detail && next->time == release->time) {
                // Auto-repeat: the key is still held. Drop the repeated press too.
                if (pressed_.count(release->detail) != 0) ++autoRepeatsIgnored_;
                std::free(rest.front());
                rest.pop_front();
                return;
            }
        }
        const auto it = pressed_.find(release->detail);
        if (it == pressed_.end()) return;
        const GrabID id = it->second;
        pressed_.erase(it);
        const auto grab = grabs_.find(id);
        if (grab == grabs_.end() || !grab->second.onRelease) return;
        // A copy, called from the event loop: the callback may ungrab or destroy us.
        QTimer::singleShot(0, this, [this, id] {
            const auto found = grabs_.find(id);
            if (found == grabs_.end()) return;
            const std::function<void()> callback = found->second.onRelease;
            callback();
        });
    } else if (type == XCB_MAPPING_NOTIFY) {
        xcb_refresh_keyboard_mapping(symbols_, reinterpret_cast<xcb_mapping_notify_event_t*>(event));
        remap();
    }
}

void X11KeyGrabber::remap() {
    // The server also announces a mapping when another keyboard starts typing (an on-screen or
    // XTEST keyboard) with nothing moved: only a grab whose key codes or modifier bits really
    // moved is taken again, since a key pressed between its ungrab and its grab is lost.
    const std::uint16_t numLockBefore = masks_.numLock;
    readModifierMasks();
    for (auto& [id, grab] : grabs_) {
        const bool moved = masks_.numLock != numLockBefore || modifierMask(grab.chord.modifiers) != grab.modifiers ||
                           keycodesFor(symbols_, keysymFor(grab.chord.key)) != grab.keycodes;
        if (!moved) continue;
        release(grab, numLockBefore);
        for (auto p = pressed_.begin(); p != pressed_.end();) p = p->second == id ? pressed_.erase(p) : std::next(p);
        grab.modifiers = modifierMask(grab.chord.modifiers);
        take(grab);
    }
    xcb_flush(x11_->xcb());
}

}  // namespace tovra
