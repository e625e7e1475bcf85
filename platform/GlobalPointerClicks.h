#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace tovra {

// One mouse button press anywhere on the screen, whichever application receives it.
struct GlobalButtonPress {
    int button = 0;  // 1 left, 2 middle, 3 right, 4 and up wheel and extra buttons
    int x = 0;       // pointer position in global device-independent pixels
    int y = 0;
    // The native windows under the pointer that the press went to, from the top-level one on
    // the desktop (a window manager's frame, say) down to the innermost; empty over the bare
    // desktop. Only windows actually there count: one covered by another program's window,
    // or minimised, is not among them.
    std::vector<std::uint64_t> windows;
};

// A stream of every button press on the desktop. Observing never consumes a press: the
// window it was meant for still receives it.
//
// Thread: main thread only; observers are called on the main thread.
// Ownership: owned by the composition root; observers remove themselves before they die.
// Errors: nothing throws. Where the window system cannot report presses, `available()` is
// false and observers are never called.
class GlobalPointerClicks {
public:
    using ObserverID = std::uint64_t;

    virtual ~GlobalPointerClicks() = default;

    virtual bool available() const = 0;
    // Ids are never 0.
    virtual ObserverID addObserver(std::function<void(const GlobalButtonPress&)> pressed) = 0;
    virtual void removeObserver(ObserverID id) = 0;
};

}  // namespace tovra
