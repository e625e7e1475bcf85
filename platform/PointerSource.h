#pragma once
#include <optional>

namespace tovra {

// Where the pointer is and whether a button is down.
struct PointerState {
    // Global logical coordinates as the windowing system gives them: origin at the top left
    // of the virtual desktop, y growing downwards.
    int x = 0;
    int y = 0;
    bool anyButtonDown = false;
    bool operator==(const PointerState&) const = default;
};

// Reads the pointer for polling (hover access).
//
// Thread: main thread only. Ownership: owned by the composition root.
// Errors: nothing throws; absent when the pointer cannot be read.
class PointerSource {
public:
    virtual ~PointerSource() = default;
    // False where the pointer of other applications cannot be read (Wayland, offscreen).
    virtual bool isAvailable() const = 0;
    virtual std::optional<PointerState> read() = 0;
};

}  // namespace tovra
