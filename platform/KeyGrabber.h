#pragma once
#include <cstdint>
#include <functional>

namespace tovra {

// Modifier keys of a system-wide key combination (flags of KeyChord::modifiers).
enum KeyModifier : std::uint8_t {
    shiftModifier = 1,
    controlModifier = 2,
    altModifier = 4,
    superModifier = 8,
};

// One key with its modifiers. `key` is a Qt::Key code (the code QKeySequence stores for the
// key), so bindings read from the settings pass through unchanged.
struct KeyChord {
    int key = 0;
    std::uint8_t modifiers = 0;
    bool operator==(const KeyChord&) const = default;
};

enum class KeyGrabError {
    none,
    unavailable,          // no display to grab on (Wayland, offscreen)
    unknownKey,           // the key has no key code on this keyboard
    heldByAnotherClient,  // another program holds the combination
};

struct KeyGrabResult {
    std::uint64_t id = 0;  // names the grab when error is none; 0 otherwise
    KeyGrabError error = KeyGrabError::none;
};

// System-wide key combinations: the combination reaches us whichever application has the
// keyboard focus, and acts when its key is released after it was pressed with exactly the
// chord's modifiers (Caps Lock and Num Lock ignored). Auto-repeat never acts.
//
// Thread: main thread only; `onRelease` runs on the main thread, never inside grab().
// Ownership: owned by the composition root; destroying it releases every grab.
// Errors: nothing throws; a grab that cannot be taken says why and holds nothing.
class KeyGrabber {
public:
    using GrabID = std::uint64_t;

    virtual ~KeyGrabber() = default;

    // Whether grabs can be taken at all.
    virtual bool isAvailable() const = 0;

    virtual KeyGrabResult grab(const KeyChord& chord, std::function<void()> onRelease) = 0;

    // Unknown or released ids are ignored; the callback is never called afterwards.
    virtual void ungrab(GrabID id) = 0;
};

}  // namespace tovra
