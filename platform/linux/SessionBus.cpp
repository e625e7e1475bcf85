#include "platform/linux/SessionBus.h"

#include <sys/stat.h>

#include <cstdlib>

#include "core/EnvironmentValue.h"

namespace tovra {

bool SessionBus::reachable(const std::optional<std::string>& address, const std::optional<std::string>& runtimeFolder) {
    if (address && !address->empty()) return *address != disabledAddress;
    // Where the clients look next, before they would start a bus: the user bus of the login.
    if (!runtimeFolder || runtimeFolder->empty() || runtimeFolder->front() != '/') return false;
    const std::string socket = *runtimeFolder + "/bus";
    struct stat info {};
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool SessionBus::disableAutolaunchWithoutBus() {
    if (reachable(environmentValue("DBUS_SESSION_BUS_ADDRESS"), environmentValue("XDG_RUNTIME_DIR"))) return true;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", disabledAddress, 1);
    return false;
}

}  // namespace tovra
