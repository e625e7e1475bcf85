// The launcher on the real X11 services: Shift+Super+V opens it over another program's
// focused text field, typing narrows the list while that field keeps the X focus, Return
// pastes the chosen clip into the field and the keyboard is free again. Waits are for
// conditions with a deadline; every helper process is killed at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>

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
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/linux/LinuxPasteboard.h"
#include "platform/linux/LinuxScreenshotTool.h"
#include "platform/linux/QtHtmlToText.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11FrontmostApplication.h"
#include "platform/linux/X11GlobalPointerClicks.h"
#include "platform/linux/X11KeyGrabber.h"
#include "platform/linux/X11SyntheticKeyboard.h"
#include "platform/linux/X11WindowSystem.h"
#include "tests/controller/RecordingServices.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"
#include "ui/launcher/QuickPasteController.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
constexpr std::chrono::milliseconds kDeadline{20000};
using test::ChildProcess;
using test::waitUntil;

class LauncherX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        x11 = X11Connection::open("xcb");
        ASSERT_TRUE(x11);
        pasteboard = std::make_unique<LinuxPasteboard>(QGuiApplication::clipboard());
        frontmost = std::make_unique<X11FrontmostApplication>(x11);
        keyboard = std::make_unique<X11SyntheticKeyboard>(x11);
        windowSystem = std::make_unique<X11WindowSystem>(x11);
        clicks = std::make_unique<X11GlobalPointerClicks>();
        grabber = std::make_unique<X11KeyGrabber>("xcb");
        settings = std::make_unique<Settings>(QString::fromStdString((dir / "Tovra.conf").string()));
        fs::create_directories(dir / "tmp");
        QGuiApplication::setDesktopFileName("app.tovra");
        controller = std::make_unique<ClipboardController>(ControllerDependencies{
            .pasteboard = *pasteboard,
            .frontmost = *frontmost,
            .scheduler = scheduler,
            .clock = clock,
            .keyboard = *keyboard,
            .html = html,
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
        preferences.setReduceMotion(true);
        launcher = std::make_unique<QuickPasteController>(
            *controller, LauncherServices{preferences, *windowSystem, clicks.get(), {}});
        // The shell's wiring of the quickPaste shortcut, with its default binding.
        launcher->setToggleShortcut(QKeySequence(QStringLiteral("Shift+Meta+V")));
        const KeyGrabResult grab = grabber->grab(KeyChord{Qt::Key_V, shiftModifier | superModifier}, [this] {
            launcher->isVisible() ? launcher->hide() : launcher->show();
        });
        ASSERT_EQ(grab.error, KeyGrabError::none);
    }

    void TearDown() override {
        launcher.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grabber.reset();
        controller.reset();
        helpers.clear();
    }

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
        ASSERT_TRUE(waitUntil([&] { return run.finished(); }, kDeadline)) << arguments.join(' ').toStdString();
    }

    void copyElsewhere(const std::string& text) {
        const fs::path file = dir / ("copy" + std::to_string(helpers.size()));
        std::ofstream(file) << text;
        const std::size_t before = controller->recentClips().size();
        start("xclip", {"-quiet", "-selection", "clipboard", "-i", QString::fromStdString(file.string())});
        ASSERT_TRUE(waitUntil([&] { return controller->recentClips().size() == before + 1; }, kDeadline)) << text;
    }

    bool editorIsFront(const ChildProcess& editor) {
        const auto front = frontmost->frontmostApplication();
        return front && front->processID == editor.pid();
    }

    // Presses the shortcut and waits until the launcher holds the keyboard with its list.
    void openByShortcut(std::size_t rows) {
        xdotool({"key", "--clearmodifiers", "shift+super+v"});
        ASSERT_TRUE(waitUntil([&] { return launcher->isVisible(); }, kDeadline)) << "the shortcut did not open it";
        ASSERT_TRUE(waitUntil([&] { return launcher->panel() && launcher->panel()->hasKeyboardGrab(); }, kDeadline))
            << "no keyboard grab";
        ASSERT_TRUE(waitUntil([&] { return launcher->view()->state().results().size() == rows; }, kDeadline));
    }

    test::TempDir dir;
    std::shared_ptr<X11Connection> x11;
    std::unique_ptr<LinuxPasteboard> pasteboard;
    std::unique_ptr<X11FrontmostApplication> frontmost;
    std::unique_ptr<X11SyntheticKeyboard> keyboard;
    std::unique_ptr<X11WindowSystem> windowSystem;
    std::unique_ptr<X11GlobalPointerClicks> clicks;
    std::unique_ptr<X11KeyGrabber> grabber;
    std::unique_ptr<Settings> settings;
    QtScheduler scheduler;
    SystemClock clock;
    QtHtmlToText html;
    LinuxScreenshotTool screenshots;
    test::RecordingToastCenter toasts;
    NoQuickLookCenter quickLook;
    WebsitePreviewCache previewCache;
    FakeAccessibilityPreferences preferences;
    std::unique_ptr<ClipboardController> controller;
    std::unique_ptr<QuickPasteController> launcher;
    std::vector<std::unique_ptr<ChildProcess>> helpers;
};

TEST_F(LauncherX11Test, TypingNarrowsAndReturnPastesIntoTheFieldThatKeptTheFocus) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    ChildProcess& editor = start(TOVRA_HELPER_WINDOW, {"--class", "TovraEditor", "--title", "editor"}, "editor");
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line.startsWith("ready "); }));
    ASSERT_TRUE(waitUntil([&] { return editorIsFront(editor); }, kDeadline)) << "the editor never came to the front";

    const QFuture<void> unlocked = controller->unlockAndStart();
    ASSERT_TRUE(waitUntil([&] { return unlocked.isFinished(); }, kDeadline));
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    copyElsewhere("apple pie");
    copyElsewhere("banana split");
    copyElsewhere("cherry tart");

    openByShortcut(3);
    EXPECT_TRUE(editorIsFront(editor)) << "the launcher took the focus";
    EXPECT_EQ(controller->pasteTarget()->processID, editor.pid());

    xdotool({"type", "--delay", "20", "banana"});
    ASSERT_TRUE(waitUntil([&] { return launcher->view() && launcher->view()->state().query() == "banana"; }, kDeadline))
        << "typing did not reach the launcher";
    ASSERT_TRUE(waitUntil([&] { return launcher->view()->state().results().size() == 1; }, kDeadline));
    EXPECT_EQ(launcher->view()->state().results()[0].preview, "banana split");
    EXPECT_FALSE(editor.hasLine([](const QString& line) { return line.contains("banana"); })) << "keys leaked to the field";

    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return !launcher->isVisible(); }, kDeadline));
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text banana split"; }))
        << "the field never received the paste";

    // The keyboard is free again: typing reaches the field.
    xdotool({"type", "--delay", "20", "!"});
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text banana split!"; }))
        << "the keyboard stayed grabbed";
}

TEST_F(LauncherX11Test, AnOutsideClickAndASecondShortcutCloseIt) {
    ChildProcess& editor = start(TOVRA_HELPER_WINDOW, {"--class", "TovraEditor", "--title", "editor"}, "editor");
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line.startsWith("ready "); }));
    ASSERT_TRUE(waitUntil([&] { return editorIsFront(editor); }, kDeadline));
    const QFuture<void> unlocked = controller->unlockAndStart();
    ASSERT_TRUE(waitUntil([&] { return unlocked.isFinished(); }, kDeadline));
    copyElsewhere("one");

    openByShortcut(1);
    const QRect frame = launcher->panel()->frameGeometry();
    const QPoint outside = frame.topLeft().x() > 20 ? QPoint(5, 5) : frame.bottomRight() + QPoint(5, 5);
    xdotool({"mousemove", QString::number(outside.x()), QString::number(outside.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return !launcher->isVisible(); }, kDeadline)) << "an outside click did not close it";

    openByShortcut(1);
    xdotool({"key", "--clearmodifiers", "shift+super+v"});
    ASSERT_TRUE(waitUntil([&] { return !launcher->isVisible(); }, kDeadline)) << "the second shortcut did not close it";
    // Once closed, the global shortcut opens it again.
    openByShortcut(1);
}

}  // namespace
}  // namespace tovra
