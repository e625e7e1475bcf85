#pragma once
#include <QObject>

#include <xcb/xcb.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/KeyGrabber.h"

class QSocketNotifier;
typedef struct _XCBKeySymbols xcb_key_symbols_t;

namespace tovra {

class X11Connection;

// System-wide key combinations through passive key grabs on the root window, on a connection
// of its own (so no other X11 service drains its key events). Each chord is grabbed four
// times per key code: with and without Caps Lock and Num Lock. The combination acts on the
// release of its key; the modifiers may still be held then. A combination another client
// already grabbed (BadAccess) is refused and every partial grab released again.
class X11KeyGrabber final : public QObject, public KeyGrabber {
public:
    // Available only on the X11 platform ("xcb") with a server that answers.
    explicit X11KeyGrabber(std::string_view platformName, QObject* parent = nullptr);
    ~X11KeyGrabber() override;

    bool isAvailable() const override;
    KeyGrabResult grab(const KeyChord& chord, std::function<void()> onRelease) override;
    void ungrab(GrabID id) override;

    // How many auto-repeated presses of a held combination were passed over.
    int autoRepeatsIgnored() const { return autoRepeatsIgnored_; }

    // The X keysym a Qt::Key code stands for; 0 when there is none.
    static std::uint32_t keysymFor(int qtKey);

private:
    struct Masks {
        std::uint16_t alt = XCB_MOD_MASK_1;
        std::uint16_t super = XCB_MOD_MASK_4;
        std::uint16_t numLock = XCB_MOD_MASK_2;
    };
    struct Grab {
        KeyChord chord;
        std::function<void()> onRelease;
        std::vector<xcb_keycode_t> keycodes;
        std::uint16_t modifiers = 0;
    };

    std::uint16_t modifierMask(std::uint8_t modifiers) const;
    // The modifier states a grab is taken in, so Caps Lock and Num Lock (`numLock`) never matter.
    static std::vector<std::uint16_t> lockVariants(std::uint16_t numLock);
    void readModifierMasks();
    // Grabs every variant of `grab`; releases them all again when one is refused.
    KeyGrabError take(Grab& grab);
    // Ungrabs `grab` in the lock states of the Num Lock bit it was taken with.
    void release(const Grab& grab, std::uint16_t numLock);
    void readEvents();
    // readEvents() once the events of this moment were handled.
    void readEventsSoon();
    void handle(xcb_generic_event_t* event, std::deque<xcb_generic_event_t*>& rest);
    void remap();

    std::shared_ptr<X11Connection> x11_;
    xcb_key_symbols_t* symbols_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    Masks masks_;
    std::map<GrabID, Grab> grabs_;
    // The grab whose chord pressed each key code still down.
    std::map<xcb_keycode_t, GrabID> pressed_;
    GrabID nextID_ = 1;
    int autoRepeatsIgnored_ = 0;
};

}  // namespace tovra
