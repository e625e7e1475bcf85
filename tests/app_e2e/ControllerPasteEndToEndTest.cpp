// The controller on the real X11 services: a clip captured from the clipboard is pasted back
// into the focused line edit of another process. Waits are for conditions with a deadline;
// every helper process is killed at the end.
#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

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
#include "platform/linux/QtHtmlToText.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11FrontmostApplication.h"
#include "platform/linux/X11SyntheticKeyboard.h"
#include "tests/controller/RecordingServices.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
constexpr std::chrono::milliseconds kDeadline{20000};
using test::ChildProcess;
using test::waitUntil;

class ControllerPasteEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        x11 = X11Connection::open("xcb");
        ASSERT_TRUE(x11);
        pasteboard = std::make_unique<LinuxPasteboard>(QGuiApplication::clipboard());
        frontmost = std::make_unique<X11FrontmostApplication>(x11);
        keyboard = std::make_unique<X11SyntheticKeyboard>(x11, QGuiApplication::clipboard());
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
    }

    void TearDown() override {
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

    // Another program takes the clipboard with the text; returns once the controller stored it.
    void copyElsewhere(const std::string& text) {
        const fs::path file = dir / ("copy" + std::to_string(helpers.size()));
        std::ofstream(file) << text;
        const std::size_t before = controller->recentClips().size();
        start("xclip", {"-quiet", "-selection", "clipboard", "-i", QString::fromStdString(file.string())});
        ASSERT_TRUE(waitUntil([&] { return controller->recentClips().size() == before + 1; }, kDeadline)) << text;
    }

    test::TempDir dir;
    std::shared_ptr<X11Connection> x11;
    std::unique_ptr<LinuxPasteboard> pasteboard;
    std::unique_ptr<X11FrontmostApplication> frontmost;
    std::unique_ptr<X11SyntheticKeyboard> keyboard;
    std::unique_ptr<Settings> settings;
    QtScheduler scheduler;
    SystemClock clock;
    QtHtmlToText html;
    LinuxScreenshotTool screenshots;
    test::RecordingToastCenter toasts;
    NoQuickLookCenter quickLook;
    WebsitePreviewCache previewCache;
    std::unique_ptr<ClipboardController> controller;
    std::vector<std::unique_ptr<ChildProcess>> helpers;
};

TEST_F(ControllerPasteEndToEndTest, AStoredClipIsPastedIntoTheFocusedFieldOfAnotherProgram) {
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
    ASSERT_TRUE(controller->isCapturing());

    copyElsewhere("stored in the vault");
    copyElsewhere("copied later");
    Clip stored;
    for (const Clip& clip : controller->recentClips()) {
        if (clip.preview == "stored in the vault") stored = clip;
    }
    ASSERT_NE(stored.id, 0);

    controller->rememberPasteTarget();
    ASSERT_TRUE(controller->pasteTarget());
    EXPECT_EQ(controller->pasteTarget()->processID, editor.pid());

    const std::size_t clipsBefore = controller->recentClips().size();
    const std::size_t toastsBefore = toasts.shown.size();  // the captures' own toasts are there already
    controller->paste(stored);
    ASSERT_TRUE(editor.waitForLine([](const QString& line) { return line == "text stored in the vault"; }))
        << "the line edit never received the paste";
    ASSERT_TRUE(waitUntil([&] { return toasts.shown.size() > toastsBefore; }, kDeadline)) << "no toast for the paste";
    ASSERT_EQ(toasts.shown.size(), toastsBefore + 1);
    EXPECT_EQ(toasts.shown.back().message, "Pasted");
    EXPECT_EQ(toasts.shown.back().systemImage, "checkmark.circle.fill");
    // The program's own write was not captured again.
    EXPECT_EQ(controller->recentClips().size(), clipsBefore);
}

// xterm pastes neither the clipboard nor on Ctrl+Shift+V: the text must arrive through
// PRIMARY and Shift+Insert. The terminal runs a shell that writes the line it reads to a file.
TEST_F(ControllerPasteEndToEndTest, AStoredClipIsPastedIntoXterm) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    const QFuture<void> unlocked = controller->unlockAndStart();
    ASSERT_TRUE(waitUntil([&] { return unlocked.isFinished(); }, kDeadline));
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    copyElsewhere("typed into xterm\n");
    const Clip stored = controller->recentClips().at(0);

    const fs::path arrived = dir / "arrived";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, folder] : {std::pair{"HOME", "home"}, {"XDG_CONFIG_HOME", "config"},
                                       {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"}}) {
        fs::create_directories(dir / folder);
        environment.insert(name, QString::fromStdString((dir / folder).string()));
    }
    helpers.push_back(std::make_unique<ChildProcess>(
        "xterm",
        QStringList{"-class", "XTerm", "-e", "sh", "-c", "IFS= read -r line; printf %s \"$line\" > \"$1\"", "sh",
                    QString::fromStdString(arrived.string())},
        environment, kDeadline));
    ChildProcess& xterm = *helpers.back();
    ASSERT_TRUE(xterm.started());
    std::optional<RunningApplication> front;
    ASSERT_TRUE(waitUntil([&] {
        front = frontmost->frontmostApplication();
        return front && front->source.bundleID == "XTerm";
    }, kDeadline)) << "xterm never came to the front";
    controller->rememberPasteTarget();
    ASSERT_EQ(controller->pasteTarget(), front);

    const std::size_t toastsBefore = toasts.shown.size();
    controller->paste(stored);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(arrived) && xterm.finished(); }, kDeadline))
        << "nothing arrived in xterm";
    std::ifstream in(arrived);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "typed into xterm");
    ASSERT_TRUE(waitUntil([&] { return toasts.shown.size() > toastsBefore; }, kDeadline));
    EXPECT_EQ(toasts.shown.back().message, "Pasted");
}

}  // namespace
}  // namespace tovra
