#pragma once
#include <functional>

namespace tovra {

// What became of one paste keystroke.
enum class KeystrokeOutcome {
    posted,         // it went out
    modifiersHeld,  // the user still held modifier keys when the wait for them ran out
    calledOff,      // the caller no longer wanted it when it was due
    failed,         // it could not be posted (no permission, no display)
};

// Posts the paste keystroke into whichever application has the keyboard focus, and answers
// whether this process may post synthetic key events at all (the Accessibility permission).
//
// Thread: main thread only.
// Ownership: owned by the composition root; the paste action and the permission checks hold
// a reference.
// Errors: nothing throws. An implementation that cannot reach the display reports itself
// untrusted and posts nothing.
class SyntheticKeyboard {
public:
    virtual ~SyntheticKeyboard() = default;

    // Whether synthetic key events can be posted (on X11: the XTEST extension is there).
    virtual bool isTrusted() = 0;

    // Asks the system to grant the permission, showing its prompt where it has one.
    virtual void requestTrust() = 0;

    // Opens the system's settings page for the permission, where it has one.
    virtual void openTrustSettings() = 0;

    // Posts the paste keystroke. It goes out only once the user has let go of the modifier
    // keys still held from a shortcut (they would turn the keystroke into another one); when
    // they are still down at the end of a bounded wait, nothing is posted. It may go out
    // later than the call, but never inside a nested event loop. `stillWanted`, when given,
    // is asked on the main thread right before the keystroke goes out; false drops it (the
    // paste was called off, or its window left the front, during the wait). `done`, when
    // given, is called once on the main thread with the outcome (it may be called before
    // postPaste returns); a keystroke still waiting when the keyboard is destroyed is
    // dropped without a call.
    virtual void postPaste(std::function<void(KeystrokeOutcome)> done = {}, std::function<bool()> stillWanted = {}) = 0;
};

}  // namespace tovra
