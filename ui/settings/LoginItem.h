#pragma once
#include <stdexcept>

namespace tovra {

// Starting the program when the user logs in. Main thread; calls are quick and synchronous.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    // Whether the program is set to start at login, read now.
    virtual bool isEnabled() const = 0;
    // Registers or unregisters; throws std::runtime_error whose what() is a sentence the user
    // can read when that fails (nothing changed then).
    virtual void setEnabled(bool enabled) = 0;
};

}  // namespace tovra
