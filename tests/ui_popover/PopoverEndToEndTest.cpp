// The popover on a real X server with a window manager: opened while another program has the
// focus, typed text lands in its search field (through its keyboard grab), and a click on a
// row pastes the clip into that program's focused line edit. Waits are for conditions with a
// deadline; every helper process is killed at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QLineEdit>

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
#include "platform/linux/X11SyntheticKeyboard.h"
#include "platform/linux/X11WindowSystem.h"
#include "tests/controller/RecordingServices.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/popover/ClipListView.h"
#include "ui/popover/MenuBarPopover.h"
#include "ui/popover/SearchField.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
constexpr std::chrono::milliseconds kDeadline{20000};
using test::ChildProcess;
using test::waitUntil;

class PopoverEndToEndTest : public ::testing::Test {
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
        popover = std::make_unique<MenuBarPopover>(
            MenuBarPopoverServices{*controller, preferences, *windowSystem, clicks.get(), clock,
                                   [](const QRect&, const QSize& size) {
                                       const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
                                       return QPoint(area.right() - size.width() - 8, area.top() + 8);
                                   }},
            PopoverActions{});
    }

    void TearDown() override {
        popover.reset();
        controller.reset();
        clicks.reset();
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

    // Another program takes the clipboard with the text; returns once the controller stored it.
    void copyElsewhere(const std::string& text) {
        const fs::path file = dir / ("copy" + std::to_string(helpers.size()));
        std::ofstream(file) << text;
        const std::size_t before = controller->recentClips().size();
        start("xclip", {"-quiet", "-selection", "clipboard", "-i", QString::fromStdString(file.string())});
        ASSERT_TRUE(waitUntil([&] { return controller->recentClips().size() == before + 1; }, kDeadline)) << text;
    }

    // Runs xdotool to its end.
    void xdotool(const QStringList& arguments) {
        ChildProcess& run = start("xdotool", arguments);
        EXPECT_TRUE(run.waitForExit()) << arguments.join(' ').toStdString();
    }

    test::TempDir dir;
    std::shared_ptr<X11Connection> x11;
    std::unique_ptr<LinuxPasteboard> pasteboard;
    std::unique_ptr<X11FrontmostApplication> frontmost;
    std::unique_ptr<X11SyntheticKeyboard> keyboard;
    std::unique_ptr<X11WindowSystem> windowSystem;
    std::unique_ptr<X11GlobalPointerClicks> clicks;
    std::unique_ptr<Settings> settings;
    FakeAccessibilityPreferences preferences;
    QtScheduler scheduler;
    SystemClock clock;
    QtHtmlToText html;
    LinuxScreenshotTool screenshots;
    test::RecordingToastCenter toasts;
    NoQuickLookCenter quickLook;
    WebsitePreviewCache previewCache;
    std::unique_ptr<ClipboardController> controller;
    std::unique_ptr<MenuBarPopover> popover;
    std::vector<std::unique_ptr<ChildProcess>> helpers;
};

TEST_F(PopoverEndToEndTest, TypingSearchesAndARowClickPastesIntoTheProgramInFront) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    ChildProcess& editor = start(TOVRA_HELPER_WINDOW, {"--class", "TovraEditor", "--title", "editor"}, "editor");
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line.startsWith("ready "); }));
    ASSERT_TRUE(waitUntil([&] {
        const auto front = frontmost->frontmostApplication();
        return front && front->processID == editor.pid();
    }, kDeadline)) << "the editor never came to the front";

    const QFuture<void> unlocked = controller->unlockAndStart();
    ASSERT_TRUE(waitUntil([&] { return unlocked.isFinished(); }, kDeadline));
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    copyElsewhere("stored in the vault");
    copyElsewhere("copied later");

    popover->show(QRect());
    ASSERT_NE(popover->view(), nullptr);
    TovraMenuView& view = *popover->view();
    ASSERT_TRUE(controller->pasteTarget());
    EXPECT_EQ(controller->pasteTarget()->processID, editor.pid()) << "opening remembers the program in front";
    auto* panel = static_cast<FloatingPanel*>(popover->panel());
    ASSERT_TRUE(waitUntil([&] { return panel->hasKeyboardGrab() || panel->fellBackToActivation(); }, kDeadline));

    // Typing goes to the popover's search field.
    xdotool({"type", "--delay", "20", "stored"});
    ASSERT_TRUE(waitUntil([&] { return view.searchText() == "stored"; }, kDeadline))
        << "typed: " << view.searchText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return view.displayed().size() == 1 && !view.isReloading(); }, kDeadline));
    EXPECT_EQ(view.displayed().front().preview, "stored in the vault");

    // A click on the row pastes into the editor, which had the focus before.
    const auto rows = view.list()->visibleRows();
    ASSERT_EQ(rows.size(), 1u);
    const QPoint target = rows.front()->mapToGlobal(QPoint(80, rows.front()->height() / 2));
    xdotool({"mousemove", QString::number(target.x()), QString::number(target.y())});
    ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == target; }, kDeadline));
    xdotool({"click", "1"});
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text stored in the vault"; }))
        << "the editor never received the paste";
    EXPECT_EQ(popover->panel(), nullptr) << "the paste closed the popover";
}

}  // namespace
}  // namespace tovra
