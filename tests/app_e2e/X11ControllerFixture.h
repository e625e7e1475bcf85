/*
 * Builds a ClipboardController for a GoogleTest case and feeds it from other processes. SetUp()
 * opens one X connection, shares it between the services that need it and then passes them all to
 * the controller; a test usually calls unlock() next, then uses the helpers. Those go through
 * start(), which keeps the process in a list, and wait with waitUntil(), so the Qt event loop goes
 * on delivering clipboard and focus changes. TearDown() removes the controller before the helpers,
 * while its services still exist.
 */
#pragma once
// The controller on the real X11 services under Xvfb: clipboard, focus, XTEST keyboard, a
// private vault and settings. Helper programs are started through start() and killed when
// the fixture ends; copyElsewhere() has another program take the clipboard; startEditor()
// brings the helper window (TOVRA_HELPER_WINDOW) with its text field to the front.
#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "controller/ClipboardController.h"
#include "controller/ConsoleToastCenter.h"
#include "controller/QtScheduler.h"
#include "controller/Settings.h"
#include "controller/WebsitePreviewCache.h"
#include "crypto/FileSecretStore.h"
#include "crypto/SoftwareKeyProtector.h"
#include "platform/Clock.h"
#include "platform/linux/LinuxPasteboard.h"
#include "platform/linux/LinuxScreenshotTool.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11FrontmostApplication.h"
#include "platform/linux/X11SyntheticKeyboard.h"
#include "tests/controller/RecordingServices.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra::test {

class X11ControllerFixture : public ::testing::Test {
protected:
    // An upper limit for a wait, not a delay: waitUntil() returns as soon as its condition holds.
    static constexpr std::chrono::milliseconds kDeadline{20000};

    void SetUp() override {
        // GTEST_SKIP returns from SetUp() at once, so the pointers below stay null. TearDown()
        // still runs then, which is fine for a null controller and an empty helper list.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        x11 = X11Connection::open("xcb");
        ASSERT_TRUE(x11);
        pasteboard = std::make_unique<LinuxPasteboard>(QGuiApplication::clipboard());
        frontmost = std::make_unique<X11FrontmostApplication>(x11);
        keyboard = std::make_unique<X11SyntheticKeyboard>(x11, QGuiApplication::clipboard());
        settings = std::make_unique<Settings>(QString::fromStdString((dir / "Tovra.conf").string()));
        std::filesystem::create_directories(dir / "tmp");
        QGuiApplication::setDesktopFileName("app.tovra");
        controller = std::make_unique<ClipboardController>(ControllerDependencies{
            .pasteboard = *pasteboard,
            .frontmost = *frontmost,
            .scheduler = scheduler,
            .clock = clock,
            .keyboard = *keyboard,
            .screenshots = screenshots,
            .settings = *settings,
            .toasts = toasts,
            .quickLook = quickLook,
            .previewCache = previewCache,
            .keyProtector = std::make_shared<SoftwareKeyProtector>(),
            .secretStore = std::make_shared<FileSecretStore>(dir / "keys"),
            .vaultDirectory = dir / "Tovra",
            .temporaryDirectory = dir / "tmp",
            .arguments = {QStringLiteral("tovra")},
            .demoEnvironmentValue = std::nullopt,
            .bundleIdentifier = QStringLiteral("app.tovra"),
            .blobWriter = nullptr,
        });
    }

    void TearDown() override {
        // The controller was built on the services this fixture owns, so it goes first.
        controller.reset();
        helpers.clear();
    }

    // The returned reference stays valid when the list grows, because the list holds pointers, and
    // ends with helpers.clear(). A failed start is reported with EXPECT, since ASSERT cannot be
    // used in a function that returns a value.
    ChildProcess& start(const QString& program, const QStringList& arguments, const QString& resourceName = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        if (!resourceName.isEmpty()) environment.insert("RESOURCE_NAME", resourceName);
        helpers.push_back(std::make_unique<ChildProcess>(program, arguments, environment, kDeadline));
        EXPECT_TRUE(helpers.back()->started()) << program.toStdString();
        return *helpers.back();
    }

    // Runs xdotool to its end (the event loop keeps running meanwhile).
    void xdotool(const QStringList& arguments) {
        ChildProcess& run = start("xdotool", arguments);
        // A failed ASSERT leaves only this helper; the calling test goes on unless it checks
        // HasFatalFailure().
        ASSERT_TRUE(waitUntil([&] { return run.finished(); }, kDeadline)) << arguments.join(' ').toStdString();
    }

    bool isFront(const ChildProcess& process) {
        const auto front = frontmost->frontmostApplication();
        return front && front->processID == process.pid();
    }

    // The helper window with its focused text field, once it is in front.
    ChildProcess& startEditor(const QString& windowClass = QStringLiteral("TovraEditor"),
                              const QString& title = QStringLiteral("editor")) {
        // The title is passed a second time as RESOURCE_NAME, which gives the window its own
        // instance name in WM_CLASS.
        ChildProcess& editor = start(TOVRA_HELPER_WINDOW, {"--class", windowClass, "--title", title}, title);
        EXPECT_TRUE(editor.waitForLine([](const QString& line) { return line.startsWith("ready "); }));
        EXPECT_TRUE(waitUntil([&] { return isFront(editor); }, kDeadline)) << title.toStdString() << " never came to the front";
        return editor;
    }

    void unlock() {
        const QFuture<void> unlocked = controller->unlockAndStart();
        ASSERT_TRUE(waitUntil([&] { return unlocked.isFinished(); }, kDeadline));
        // A finished future only says the attempt is over, so the lock state is checked
        // separately.
        ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    }

    // Another program takes the clipboard with the text; returns once the controller stored it.
    void copyElsewhere(const std::string& text) {
        // Each start() adds a helper, so the number gives a new file per copy: copy0 with no
        // helpers yet, copy1 after that xclip.
        const std::filesystem::path file = dir / ("copy" + std::to_string(helpers.size()));
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // xclip reads it.
        std::ofstream(file) << text;
        // Counted before xclip starts, or the new clip could already be included. The list must
        // grow by exactly one; a copy that leaves its size unchanged runs into the deadline.
        const std::size_t before = controller->recentClips().size();
        // With -quiet xclip stays in the foreground, so the process in the list is the one that
        // owns the clipboard.
        start("xclip", {"-quiet", "-selection", "clipboard", "-i", QString::fromStdString(file.string())});
        ASSERT_TRUE(waitUntil([&] { return controller->recentClips().size() == before + 1; }, kDeadline)) << text;
    }

    // Members are destroyed in reverse order, so the directory outlives everything that keeps
    // files in it.
    TempDir dir;
    std::shared_ptr<X11Connection> x11;
    std::unique_ptr<LinuxPasteboard> pasteboard;
    std::unique_ptr<X11FrontmostApplication> frontmost;
    std::unique_ptr<X11SyntheticKeyboard> keyboard;
    std::unique_ptr<Settings> settings;
    QtScheduler scheduler;
    SystemClock clock;
    LinuxScreenshotTool screenshots;
    RecordingToastCenter toasts;
    NoQuickLookCenter quickLook;
    WebsitePreviewCache previewCache;
    std::unique_ptr<ClipboardController> controller;
    std::vector<std::unique_ptr<ChildProcess>> helpers;
};

}  // namespace tovra::test
