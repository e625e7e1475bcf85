// The tray program on a real X server: the tray icon under a tray host, its popover and the
// popover's way to the settings window, the panels opened from inside the popover, a
// screenshot taken from it, the global shortcuts (one stored without Ctrl, Alt or Super is
// left to the program typed in), a second launch (with and without the tray icon up), the
// self-test beside a running copy, the quit signals and a socket left by a crashed copy.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>

#include "tests/app_e2e/TrayProgramFixture.h"
#include "tests/support/LeftoverSocket.h"

namespace tovra {
namespace {

using test::ChildProcess;
using test::FoundWindow;
using test::runTool;
using test::visibleWindows;
using test::waitUntil;
using test::windowShown;
using test::kOnboarded;

class ShellEndToEnd : public test::TrayProgramFixture {
protected:
    // Whether the program traced that the focused widget is a text field of the window titled
    // `window`: the field shows its text cursor (and the popover's capsule its outline).
    static bool fieldFocused(test::ProgramTrace& trace, const QString& window) {
        return trace.count("focus", [&](const test::TraceLine& line) { return line.rest == window + ": QLineEdit"; }) > 0;
    }
};

TEST_F(ShellEndToEnd, UnderATrayHostTheIconOpensThePopoverThatTakesTheTypedTextAndWhoseGearOpensTheSettings) {
    home.writeSettings(kOnboarded);
    startTrayHost();
    ASSERT_FALSE(HasFatalFailure());

    auto tovra = startCapturing();
    copyAndWaitForSave(*tovra, "alpha copied first");
    // Another program has the keyboard focus when the icon is clicked.
    auto editor = startEditor();

    const std::optional<FoundWindow> icon = trayIcon();
    ASSERT_TRUE(icon) << "no tray icon";
    EXPECT_FALSE(tovra->standardError().contains("no system tray"));

    const std::optional<FoundWindow> popover = openPopover(*icon);
    ASSERT_TRUE(popover) << "the click opened no popover";
    EXPECT_GE(popover->geometry.top(), icon->geometry.bottom()) << "it hangs below the icon";
    // Its search field looks focused: typing will go there.
    test::ProgramTrace trace(*tovra, kDeadline);
    EXPECT_TRUE(waitUntil([&] { return fieldFocused(trace, "Tovra"); }, kDeadline)) << tovra->standardError().toStdString();
    EXPECT_TRUE(hasFocus(*editor)) << "the popover took the X focus";

    // Typing goes to the popover's search field, not to the editor: the clipboard says what
    // landed in the field.
    QByteArray searched;
    EXPECT_TRUE(test::typedTextLandsInField("alpha", searched, kDeadline)) << "the clipboard holds: " << searched.toStdString();
    EXPECT_FALSE(editor->hasLine([](const QString& line) { return line.startsWith("text "); }))
        << "the editor received the typing: " << editor->standardOutput().toStdString();
    EXPECT_TRUE(windowShown("Tovra")) << "typing keeps it open";

    // The footer's gear: the second 18-point icon from the right, inside the 14-point inset,
    // 8 points apart, 8 above the bottom edge (of the popover as the search left it).
    const QRect panel = ShellEndToEnd::popover().value_or(*popover).geometry;
    click(QPoint(panel.left() + panel.width() - 14 - 18 - 8 - 9, panel.top() + panel.height() - 8 - 9));
    ASSERT_TRUE(waitUntil([] { return windowShown("Tovra Settings"); }, kDeadline)) << "the gear opened no settings";
    EXPECT_EQ(visibleWindows("Tovra Settings").front().geometry.size(), QSize(560, 540));

    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
}

TEST_F(ShellEndToEnd, TheLauncherOrTheGalleryOpenedFromInsideThePopoverClosesIt) {
    home.writeSettings(kOnboarded);
    startTrayHost();
    ASSERT_FALSE(HasFatalFailure());
    auto tovra = startCapturing();
    auto editor = startEditor();
    const std::optional<FoundWindow> icon = trayIcon();
    ASSERT_TRUE(icon);
    struct Case {
        QString keys;
        QString panel;
        QString typedAfter;  // what the editor holds once the panel closed and a key was typed
    };
    for (const Case& c : {Case{"shift+super+v", "Tovra Quick Paste", "text 1"}, Case{"alt+super+v", "Tovra Gallery", "text 12"}}) {
        SCOPED_TRACE(c.panel.toStdString());
        ASSERT_TRUE(openPopover(*icon)) << "the click opened no popover";
        // The popover holds the keyboard (once it has the grab): its own routing runs the shortcut.
        ASSERT_TRUE(waitUntil(
            [&] {
                if (!windowShown(c.panel)) runTool("xdotool", {"key", "--clearmodifiers", c.keys});
                return windowShown(c.panel);
            },
            kDeadline))
            << tovra->standardError().toStdString();
        EXPECT_TRUE(waitUntil([] { return !popover().has_value(); }, kDeadline)) << "the popover stayed up";
        // The panel holds the keyboard, and when it closes the keyboard is the editor's again.
        ASSERT_TRUE(waitUntil(
            [&] {
                runTool("xdotool", {"key", "Escape"});
                return !windowShown(c.panel);
            },
            kDeadline));
        runTool("xdotool", {"type", "--delay", "20", c.typedAfter.right(1)});
        EXPECT_TRUE(editor->waitForLine([&](const QString& line) { return line == c.typedAfter; }))
            << "the typing went elsewhere: " << editor->standardOutput().toStdString();
        EXPECT_FALSE(popover().has_value());
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
}

TEST_F(ShellEndToEnd, AScreenshotStartedFromThePopoverLeavesTheKeyboardToTheToolAndIsSaved) {
    home.writeSettings(kOnboarded);
    startTrayHost();
    ASSERT_FALSE(HasFatalFailure());
    auto tovra = startCapturing();
    const std::optional<FoundWindow> icon = trayIcon();
    ASSERT_TRUE(icon);
    const std::optional<FoundWindow> shown = openPopover(*icon);
    ASSERT_TRUE(shown) << "the click opened no popover";
    // The camera: the first of the two 28-point buttons at the header's right end, 14 in,
    // 8 apart, 12 below the top.
    const QRect panel = shown->geometry;
    click(QPoint(panel.right() + 1 - 14 - 28 - 8 - 14, panel.top() + 12 + 14));
    EXPECT_TRUE(waitUntil([] { return !popover().has_value(); }, kDeadline)) << "the popover stayed up";
    // The screenshot tool waits for a region; the user drags one.
    ASSERT_TRUE(waitUntil([] { return !runTool("pgrep", {"-x", "scrot"}).trimmed().isEmpty(); }, kDeadline))
        << "the screenshot tool never ran: " << tovra->standardError().toStdString();
    ASSERT_TRUE(waitUntil(
        [&] {
            runTool("xdotool", {"mousemove", "--sync", "100", "100", "mousedown", "1", "mousemove", "--sync", "220",
                                "180", "mouseup", "1"});
            return tovra->standardOutput().contains("toast: Screenshot saved") ||
                   tovra->standardOutput().contains("toast: Couldn");
        },
        kDeadline))
        << tovra->standardOutput().toStdString() << tovra->standardError().toStdString();
    EXPECT_TRUE(tovra->standardOutput().contains("toast: Screenshot saved")) << tovra->standardOutput().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
    EXPECT_EQ(clipCount(), 1);
}

TEST_F(ShellEndToEnd, TheQuickPasteShortcutOpensTheLauncherThatTakesTheKeyboard) {
    home.writeSettings(kOnboarded);
    auto tovra = startCapturing();
    // Shortcuts are registered before the unlock starts, so they work by now.
    runTool("xdotool", {"key", "--clearmodifiers", "shift+super+v"});
    ASSERT_TRUE(waitUntil([] { return windowShown("Tovra Quick Paste"); }, kDeadline)) << tovra->standardError().toStdString();
    // The panel holds the keyboard: Escape reaches it, not the application in front. The grab
    // follows the window's mapping by a moment, so an Escape pressed before it is pressed again.
    EXPECT_TRUE(waitUntil(
        [] {
            runTool("xdotool", {"key", "Escape"});
            return !windowShown("Tovra Quick Paste");
        },
        kDeadline));
    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
}

TEST_F(ShellEndToEnd, TheGalleryShortcutOpensTheGalleryThatTakesTheKeyboard) {
    home.writeSettings(kOnboarded);
    auto tovra = startCapturing();
    runTool("xdotool", {"key", "--clearmodifiers", "alt+super+v"});
    ASSERT_TRUE(waitUntil([] { return windowShown("Tovra Gallery"); }, kDeadline)) << tovra->standardError().toStdString();
    // The panel holds the keyboard: Escape reaches it, not the application in front.
    runTool("xdotool", {"key", "Escape"});
    EXPECT_TRUE(waitUntil([] { return !windowShown("Tovra Gallery"); }, kDeadline));
    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
}

TEST_F(ShellEndToEnd, ThePinnedShelfShortcutTogglesTheShelfAtTheRightEdge) {
    home.writeSettings(kOnboarded);
    auto tovra = startCapturing();
    runTool("xdotool", {"key", "--clearmodifiers", "alt+super+s"});
    std::vector<FoundWindow> shelf;
    ASSERT_TRUE(waitUntil([&] { return !(shelf = visibleWindows("Tovra Pinned Shelf")).empty(); }, kDeadline))
        << tovra->standardError().toStdString();
    EXPECT_EQ(shelf[0].geometry.size(), QSize(136, 440));
    const QString root = QString::fromUtf8(runTool("xwininfo", {"-root"}));
    static const QRegularExpression width(R"(Width: (\d+))");
    const int screenWidth = width.match(root).captured(1).toInt();
    EXPECT_EQ(shelf[0].geometry.right() + 1, screenWidth - 16) << "16 in from the right edge";
    // The shelf holds no keyboard grab, so the shortcut reaches the program again and closes it.
    runTool("xdotool", {"key", "--clearmodifiers", "alt+super+s"});
    EXPECT_TRUE(waitUntil([] { return !windowShown("Tovra Pinned Shelf"); }, kDeadline));
    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
}

// Shortcuts stored without Ctrl, Alt or Super (a settings file edited by hand) are not taken
// from the desktop: a letter and Return typed in another program reach it, capture goes on
// and no wipe alert comes up; the log names both bindings.
TEST_F(ShellEndToEnd, AShortcutStoredWithoutCtrlAltOrSuperLeavesItsKeyToTheProgramTypedIn) {
    auto settings = kOnboarded;
    settings["shortcuts/togglePause"] = "a";
    settings["shortcuts/panicWipe"] = "Return";
    home.writeSettings(settings);
    auto tovra = startCapturing();
    auto editor = startEditor();

    runTool("xdotool", {"type", "--delay", "30", "banana"});
    runTool("xdotool", {"key", "Return"});
    EXPECT_TRUE(editor->waitForLine([](const QString& line) { return line == "text banana"; }))
        << "the letters never reached the editor: " << editor->standardOutput().toStdString();
    // Return (Qt's 0x1000004) reaches it too.
    EXPECT_TRUE(editor->waitForLine([](const QString& line) { return line == "key 0 1000004"; }))
        << editor->standardOutput().toStdString();
    EXPECT_FALSE(windowShown("Tovra")) << "an alert or panel came up";
    EXPECT_TRUE(hasFocus(*editor));
    // Still capturing: a copy is saved.
    copyAndWaitForSave(*tovra, "still captured");
    const QByteArray log = tovra->standardError() + tovra->standardOutput();
    EXPECT_TRUE(log.contains("The shortcut stored for Pause / resume capture (\u201ca\u201d) can\u2019t be used"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("The shortcut stored for Panic wipe (\u201cReturn\u201d) can\u2019t be used"));
    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
}

TEST_F(ShellEndToEnd, WithoutATrayHostItSaysSoOnceAndKeepsRunning) {
    auto tovra = startCapturing();
    EXPECT_EQ(tovra->standardError().count("no system tray"), 1) << tovra->standardError().toStdString();
    copyAndWaitForSave(*tovra, "captured without a tray");
    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
}

TEST_F(ShellEndToEnd, ASecondLaunchReopensTheFirstAndLeavesItsVaultAlone) {
    home.writeSettings(kOnboarded);
    auto first = startCapturing();
    copyAndWaitForSave(*first, "before the second launch");
    const auto before = home.snapshot();

    auto second = start();
    expectCleanExit(*second);
    EXPECT_TRUE(second->standardOutput().isEmpty());
    EXPECT_TRUE(second->standardError().isEmpty()) << second->standardError().toStdString();
    // Re-open after onboarding toggles the gallery in the running copy.
    EXPECT_TRUE(waitUntil([] { return windowShown("Tovra Gallery"); }, kDeadline));
    EXPECT_FALSE(first->finished());
    EXPECT_EQ(home.snapshot(), before);

    copyAndWaitForSave(*first, "after the second launch");
    ASSERT_EQ(::kill(static_cast<pid_t>(first->pid()), SIGTERM), 0);
    expectCleanExit(*first);
    EXPECT_EQ(clipCount(), 2);
}

TEST_F(ShellEndToEnd, ASecondLaunchShowsTheGalleryWhileOnlyTheTrayIconIsUp) {
    home.writeSettings(kOnboarded);
    startTrayHost();
    ASSERT_FALSE(HasFatalFailure());
    auto first = startCapturing();
    ASSERT_TRUE(trayIcon()) << "no tray icon";

    auto second = start();
    expectCleanExit(*second);
    EXPECT_TRUE(waitUntil([] { return windowShown("Tovra Gallery"); }, kDeadline))
        << "the icon counted as a visible window: " << first->standardError().toStdString();
    // Its search field looks focused: typing will go there.
    test::ProgramTrace trace(*first, kDeadline);
    EXPECT_TRUE(waitUntil([&] { return fieldFocused(trace, "Tovra Gallery"); }, kDeadline))
        << first->standardError().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(first->pid()), SIGTERM), 0);
    expectCleanExit(*first);
}

TEST_F(ShellEndToEnd, TheSelfTestBesideARunningCopyLeavesItsVaultUnchanged) {
    home.writeSettings(kOnboarded);
    auto running = startCapturing();
    copyAndWaitForSave(*running, "the user's own clip");
    const auto before = home.snapshot();

    auto selfTest = start({"--selftest"});
    expectCleanExit(*selfTest);
    EXPECT_TRUE(selfTest->standardError().startsWith("\u2705 Tovra self-test OK")) << selfTest->standardError().toStdString();
    EXPECT_EQ(home.snapshot(), before);
    EXPECT_TRUE(std::filesystem::is_empty(home.temporaryFolder()));
    EXPECT_FALSE(windowShown("Tovra Gallery")) << "the running copy was not asked to re-open";
    EXPECT_FALSE(running->finished());

    ASSERT_EQ(::kill(static_cast<pid_t>(running->pid()), SIGTERM), 0);
    expectCleanExit(*running);
    EXPECT_EQ(clipCount(), 1);
}

TEST_F(ShellEndToEnd, EveryQuitSignalRunsTheCleanUpAndExitsZero) {
    // Clearing history on quit makes the clean-up visible: the vault is empty afterwards.
    home.writeSettings({{"didOnboard", "true"}, {"lastReleaseAcknowledged", "2.1.0"}, {"clearHistoryOnQuit", "true"}});
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        auto tovra = startCapturing();
        copyAndWaitForSave(*tovra, QByteArray("cleared at quit by signal ") + QByteArray::number(number));
        ASSERT_EQ(clipCount(), 1) << number;
        ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), number), 0);
        expectCleanExit(*tovra);
        EXPECT_EQ(clipCount(), 0) << "signal " << number;
        EXPECT_FALSE(std::filesystem::exists(home.runtimeFolder() / ("tovra-" + std::to_string(::getuid()))))
            << "the socket went with it";
        clipboardOwners.clear();
    }
}

TEST_F(ShellEndToEnd, ASocketLeftByACrashedCopyNeverBlocksTheNextStart) {
    home.writeSettings(kOnboarded);
    const std::filesystem::path socket = home.runtimeFolder() / ("tovra-" + std::to_string(::getuid()));
    ASSERT_TRUE(test::leaveBoundSocket(socket));

    auto first = startCapturing();
    auto second = start();
    expectCleanExit(*second);
    EXPECT_TRUE(waitUntil([] { return windowShown("Tovra Gallery"); }, kDeadline)) << "the new copy answers on the socket";

    // And a copy killed outright leaves its socket behind without blocking the next one.
    ASSERT_EQ(::kill(static_cast<pid_t>(first->pid()), SIGKILL), 0);
    ASSERT_TRUE(first->waitForExit());
    ASSERT_TRUE(std::filesystem::exists(socket));
    auto next = startCapturing();
    EXPECT_FALSE(next->finished());
    ASSERT_EQ(::kill(static_cast<pid_t>(next->pid()), SIGTERM), 0);
    expectCleanExit(*next);
}

}  // namespace
}  // namespace tovra
