#pragma once

namespace tovra {

// Starting the program when the user logs in (the XDG autostart entry). Main thread; calls
// are quick and synchronous.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    // Whether the program is set to start at login, read now.
    virtual bool isEnabled() const = 0;
    // Registers or unregisters; throws std::runtime_error when that fails (nothing changed then).
    virtual void setEnabled(bool enabled) = 0;
};

}  // namespace tovra
