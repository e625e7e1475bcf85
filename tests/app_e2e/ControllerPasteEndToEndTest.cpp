// The controller on the real X11 services: a clip captured from the clipboard is pasted back
// into the focused line edit of another process. Waits are for conditions with a deadline;
// every helper process is killed at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/ClipboardController.h"
#include "app/ConsoleToastCenter.h"
#include "app/QtScheduler.h"
#include "app/Settings.h"
#include "app/WebsitePreviewCache.h"
#include "crypto/FileSecretStore.h"
#include "crypto/SoftwareKeyProtector.h"
#include "platform/Clock.h"
#include "platform/linux/LinuxPasteboard.h"
#include "platform/linux/LinuxScreenshotTool.h"
#include "platform/linux/QtHtmlToText.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11FrontmostApplication.h"
#include "platform/linux/X11SyntheticKeyboard.h"
#include "tests/app/RecordingServices.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
constexpr int kDeadlineMs = 20000;

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kDeadlineMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// A child process whose output lines are collected; killed on destruction.
class Helper {
public:
    Helper(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setProcessEnvironment(environment);
        process_.start();
    }
    ~Helper() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kDeadlineMs);
        }
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    bool started() { return process_.waitForStarted(kDeadlineMs); }
    qint64 pid() const { return process_.processId(); }
    bool hasLine(const QString& line) {
        output_ += process_.readAllStandardOutput();
        return QString::fromUtf8(output_).split('\n').contains(line);
    }
    bool hasLineStartingWith(const QString& prefix) {
        output_ += process_.readAllStandardOutput();
        for (const QString& line : QString::fromUtf8(output_).split('\n')) {
            if (line.startsWith(prefix)) return true;
        }
        return false;
    }

private:
    QProcess process_;
    QByteArray output_;
};

class ControllerPasteEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        x11 = X11Connection::open("xcb");
        ASSERT_TRUE(x11);
        pasteboard = std::make_unique<LinuxPasteboard>(QGuiApplication::clipboard());
        frontmost = std::make_unique<X11FrontmostApplication>(x11);
        keyboard = std::make_unique<X11SyntheticKeyboard>(x11);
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

    Helper& start(const QString& program, const QStringList& arguments, const QString& resourceName = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        if (!resourceName.isEmpty()) environment.insert("RESOURCE_NAME", resourceName);
        helpers.push_back(std::make_unique<Helper>(program, arguments, environment));
        EXPECT_TRUE(helpers.back()->started()) << program.toStdString();
        return *helpers.back();
    }

    // Another program takes the clipboard with the text; returns once the controller stored it.
    void copyElsewhere(const std::string& text) {
        const fs::path file = dir / ("copy" + std::to_string(helpers.size()));
        std::ofstream(file) << text;
        const std::size_t before = controller->recentClips().size();
        start("xclip", {"-quiet", "-selection", "clipboard", "-i", QString::fromStdString(file.string())});
        ASSERT_TRUE(waitUntil([&] { return controller->recentClips().size() == before + 1; })) << text;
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
    std::vector<std::unique_ptr<Helper>> helpers;
};

TEST_F(ControllerPasteEndToEndTest, AStoredClipIsPastedIntoTheFocusedFieldOfAnotherProgram) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    Helper& editor = start(TOVRA_HELPER_WINDOW, {"--class", "TovraEditor", "--title", "editor"}, "editor");
    ASSERT_TRUE(waitUntil([&] { return editor.hasLineStartingWith("ready "); }));
    ASSERT_TRUE(waitUntil([&] {
        const auto front = frontmost->frontmostApplication();
        return front && front->processID == editor.pid();
    })) << "the editor never came to the front";

    const QFuture<void> unlocked = controller->unlockAndStart();
    ASSERT_TRUE(waitUntil([&] { return unlocked.isFinished(); }));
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
    controller->paste(stored);
    ASSERT_TRUE(waitUntil([&] { return editor.hasLine("text stored in the vault"); }))
        << "the line edit never received the paste";
    ASSERT_TRUE(waitUntil([&] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.shown.back().message, "Pasted");
    // The program's own write was not captured again.
    EXPECT_EQ(controller->recentClips().size(), clipsBefore);
}

}  // namespace
}  // namespace tovra
