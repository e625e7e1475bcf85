// Whether a session bus is there is judged from the environment alone, and without one the
// process's D-Bus clients get an address that fails at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/linux/SessionBus.h"
#include "tests/support/LeftoverSocket.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

// The address and runtime folder are passed in as values, so the table needs no change to the
// process environment.
TEST(SessionBusTest, ABusIsAnAddressOrTheUserBusSocket) {
    test::TempDir withBus;
    ASSERT_TRUE(test::leaveBoundSocket(withBus / "bus"));
    test::TempDir withFile;
    std::ofstream(withFile / "bus") << "not a socket";
    test::TempDir empty;
    struct Case {
        const char* what;
        std::optional<std::string> address;
        std::optional<std::string> runtime;
        bool reachable;
    };
    // A non-empty address decides alone and its socket is not looked for. An empty one counts as
    // unset, and then the runtime folder must hold a socket named "bus"; a regular file of that
    // name is not enough. The disabled address wins even over a folder that has the socket.
    const std::vector<Case> cases{
        {"an address", "unix:path=/run/user/1000/bus", std::nullopt, true},
        {"an address without a runtime folder bus", "unix:abstract=/tmp/dbus-x", empty.path().string(), true},
        {"the runtime folder's socket", std::nullopt, withBus.path().string(), true},
        {"an empty address and the socket", "", withBus.path().string(), true},
        {"nothing at all", std::nullopt, std::nullopt, false},
        {"an empty runtime folder", std::nullopt, empty.path().string(), false},
        {"a file where the socket would be", std::nullopt, withFile.path().string(), false},
        {"a relative runtime folder", std::nullopt, "relative", false},
        {"the address that says there is none", SessionBus::disabledAddress, withBus.path().string(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(SessionBus::reachable(c.address, c.runtime), c.reachable) << c.what;
}

TEST(SessionBusTest, WithoutABusEveryClientIsToldSoAndABusIsLeftAlone) {
    test::TempDir runtime;
    // Holds for the whole test. The folder starts without a socket and gets one in the last block,
    // so the order of the blocks matters.
    const test::ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().string());
    {
        const test::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        EXPECT_FALSE(SessionBus::disableAutolaunchWithoutBus());
        EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), SessionBus::disabledAddress);
        // The second call meets the address the first one wrote and must not take it for a real
        // bus.
        EXPECT_FALSE(SessionBus::disableAutolaunchWithoutBus()) << "still none";
    }
    {
        const test::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");
        EXPECT_TRUE(SessionBus::disableAutolaunchWithoutBus());
        EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/1000/bus");
    }
    {
        // Unset again, so that the answer can come only from the socket created next.
        const test::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        ASSERT_TRUE(test::leaveBoundSocket(runtime / "bus"));
        EXPECT_TRUE(SessionBus::disableAutolaunchWithoutBus());
        // Finding the socket must not lead to an address being written: the variable stays unset.
        EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "the clients find the user bus themselves";
    }
}

}  // namespace
}  // namespace tovra
