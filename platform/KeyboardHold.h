#pragma once

namespace tovra {

// The keyboard kept for this program from the moment a global shortcut that opens a keyboard
// panel fires until the panel's own grab holds: what the user types meanwhile waits, in order,
// and reaches the panel instead of the program in front. The focus never moves, so the program
// in front stays the paste target.
//
// free → held (hold) → claimed (claim: a keyboard panel on its way to its own grab) → free
// again, either taken over by the panel's grab (nothing is let go) or released (the keys that
// waited go where they would have gone, in order). A hold nobody takes over ends by itself
// after `longestHoldMs`, so the keyboard is never kept for good.
//
// Thread: main thread only. Ownership: the composition root. Errors: nothing throws; a hold
// that cannot be taken (another program grabs the keyboard, no X11) leaves it free.
class KeyboardHold {
public:
    enum class State { free, held, claimed };
    static constexpr int longestHoldMs = 3000;

    virtual ~KeyboardHold() = default;

    virtual State state() const = 0;
    // Takes the keyboard now; nothing when it is held already. Whether it is held afterwards.
    virtual bool hold() = 0;
    // A keyboard panel that shows while the keyboard is held takes it over: it stays held for
    // that panel. Whether it was held (and is now claimed).
    virtual bool claim() = 0;
    // The panel's own grab replaced the hold: nothing to let go.
    virtual void takenOver() = 0;
    // Lets go: the keys that waited go on to the window with the focus.
    virtual void release() = 0;

    // Lets go unless a panel claimed it (the shortcut opened nothing that takes the keyboard).
    void releaseUnclaimed() {
        if (state() == State::held) release();
    }
};

}  // namespace tovra
