#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace tovra {

// Whether a D-Bus session bus is there, judged without talking to one: an address in
// DBUS_SESSION_BUS_ADDRESS, or the user's bus socket $XDG_RUNTIME_DIR/bus.
//
// Without one, each D-Bus client library in the process (Qt's for the tray and accessibility,
// GLib's for GSettings) would start a bus of its own for the X display ("autolaunch") and wait
// for it — seconds at start-up, while copies go uncaptured. Plain C++, no Qt; call at the very
// start of the process, before any library reads the environment.
class SessionBus {
public:
    // The address clients are given when there is no bus: one that no library can connect
    // to, so each fails at once instead of starting a bus.
    static constexpr const char* disabledAddress = "disabled:";

    // Whether a bus is there, for these environment values (absent = unset).
    static bool reachable(const std::optional<std::string>& address, const std::optional<std::string>& runtimeFolder);

    // Reads the environment; without a bus, sets DBUS_SESSION_BUS_ADDRESS to disabledAddress
    // (also for the programs this one starts, which would otherwise start one just the same).
    // Answers whether a bus is there.
    static bool disableAutolaunchWithoutBus();
};

}  // namespace tovra
