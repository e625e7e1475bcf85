#pragma once
#include <cstdint>
#include <functional>

namespace tovra {

// The desktop's motion and transparency preferences as the surfaces read them.
//
// Thread: main thread only; observers are called on the main thread.
// Ownership: owned by the composition root; observers remove themselves before they die.
// Errors: nothing throws. A desktop without such settings reports both as off.
class AccessibilityPreferences {
public:
    using ObserverID = std::uint64_t;

    virtual ~AccessibilityPreferences() = default;

    // The user asked for less motion: animations take no time.
    virtual bool reduceMotion() const = 0;
    // The user asked for solid backgrounds instead of see-through ones.
    virtual bool reduceTransparency() const = 0;

    // Calls `changed` after either preference changed. Ids are never 0.
    virtual ObserverID addObserver(std::function<void()> changed) = 0;
    virtual void removeObserver(ObserverID id) = 0;
};

}  // namespace tovra
