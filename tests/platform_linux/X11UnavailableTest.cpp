/*
 * Checks how the X11 classes behave with no server to talk to: opening a connection gives null,
 * and the services built on a null connection answer with false, nullopt or a failed outcome
 * instead of crashing. The window class tables are tested here too, as those static functions need
 * no connection.
 */
#include <gtest/gtest.h>

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11GlobalPointerClicks.h"
#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/X11SelectionReader.h"
#include "platform/linux/X11FrontmostApplication.h"
#include "platform/linux/X11SyntheticKeyboard.h"
#include "tests/support/ScopedEnv.h"

namespace tovra {
namespace {

// Under Wayland, offscreen or without a server the X11 pieces report themselves unavailable.
TEST(X11UnavailableTest, NoConnectionOffTheX11Platform) {
    EXPECT_EQ(X11Connection::open("offscreen"), nullptr);
    EXPECT_EQ(X11Connection::open("wayland"), nullptr);
    // Names a display that should not exist, so that even the xcb platform finds nothing to
    // connect to.
    test::ScopedEnv noDisplay("DISPLAY", ":98765");
    EXPECT_EQ(X11Connection::open("xcb"), nullptr);
}

TEST(X11UnavailableTest, SelectionCannotBeReadWithoutServer) {
    test::ScopedEnv noDisplay("DISPLAY", ":98765");
    std::atomic<bool> cancelled{false};
    // Expects nullopt, which keeps a failed read apart from a selection that is merely empty.
    EXPECT_EQ(X11SelectionReader::read("CLIPBOARD", {}, cancelled), std::nullopt);
}

TEST(X11UnavailableTest, ServicesWithoutConnectionDoNothing) {
    X11FrontmostApplication frontmost(nullptr);
    EXPECT_FALSE(frontmost.isAvailable());
    EXPECT_EQ(frontmost.frontmostApplication(), std::nullopt);
    RunningApplication app;
    app.handle = 42;
    // An application that cannot be looked up counts as ended, whatever its handle.
    EXPECT_TRUE(frontmost.isTerminated(app));
    EXPECT_FALSE(frontmost.activate(app));

    X11SyntheticKeyboard keyboard(nullptr);
    EXPECT_FALSE(keyboard.isTrusted());
    EXPECT_FALSE(keyboard.modifiersHeld());
    int calls = 0;
    keyboard.postPaste([&](KeystrokeOutcome outcome) {
        ++calls;
        EXPECT_EQ(outcome, KeystrokeOutcome::failed);
    });
    // Checked right after the call, so the callback must have run exactly once before postPaste
    // returned. A caller waiting for the outcome is not left hanging.
    EXPECT_EQ(calls, 1);
}

// Classes are matched as whole names, so "terminal-notes" and "xterm-notes" do not count. The two
// questions are separate: konsole and kitty are terminals but do not paste the primary selection,
// while xterm and URxvt do both.
TEST(X11UnavailableTest, TerminalEmulatorsByWindowClass) {
    for (const char* name : {"xterm", "XTerm", "URxvt", "gnome-terminal-server", "Gnome-terminal", "konsole",
                             "Alacritty", "kitty", "org.wezfurlong.wezterm"})
        EXPECT_TRUE(X11SyntheticKeyboard::isTerminalClass(name)) << name;
    for (const char* name : {"", "firefox", "Gedit", "terminal-notes", "code"})
        EXPECT_FALSE(X11SyntheticKeyboard::isTerminalClass(name)) << name;
    for (const char* name : {"xterm", "XTerm", "UXTerm", "URxvt", "rxvt", "rxvt-unicode"})
        EXPECT_TRUE(X11SyntheticKeyboard::pastesPrimarySelection(name)) << name;
    for (const char* name : {"", "Gnome-terminal", "konsole", "kitty", "xterm-notes"})
        EXPECT_FALSE(X11SyntheticKeyboard::pastesPrimarySelection(name)) << name;
}

TEST(X11UnavailableTest, WindowSystemAndClicksWithoutServer) {
    X11WindowSystem windowSystem(nullptr);
    EXPECT_FALSE(windowSystem.hasCompositor());
    windowSystem.showOnAllWorkspaces(42);  // ignored

    X11GlobalPointerClicks clicks;  // the offscreen platform has no X connection
    EXPECT_FALSE(clicks.available());
    // Registering works even when clicks are unavailable and gives a non-zero id, so callers can
    // add and remove observers without asking first. The observer fails the test if it is ever
    // called.
    const auto id = clicks.addObserver([](const GlobalButtonPress&) { ADD_FAILURE(); });
    EXPECT_NE(id, 0u);
    clicks.removeObserver(id);
}

}  // namespace
}  // namespace tovra
