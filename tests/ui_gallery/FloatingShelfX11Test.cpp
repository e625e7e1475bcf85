// The pinned shelf on a real X server with openbox: it never takes the focus, a tile click
// pastes into whichever application is in front at that moment, and a lock hides it. Waits
// are for conditions with a deadline; every helper process is killed at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>
#include <QPointer>
#include <QWindow>

#include <unistd.h>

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
#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/WebsiteIcons.h"
#include "ui/gallery/FloatingShelfController.h"
#include "ui/gallery/FloatingShelfList.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
constexpr std::chrono::milliseconds kDeadline{20000};
using test::ChildProcess;
using test::waitUntil;

class FloatingShelfX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        x11 = X11Connection::open("xcb");
        ASSERT_TRUE(x11);
        pasteboard = std::make_unique<LinuxPasteboard>(QGuiApplication::clipboard());
        frontmost = std::make_unique<X11FrontmostApplication>(x11);
        keyboard = std::make_unique<X11SyntheticKeyboard>(x11, QGuiApplication::clipboard());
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
        media = std::make_unique<ClipMedia>(*controller, pool, IconTheme(QStringLiteral("hicolor"), {}),
                                            QString::fromStdString((dir / "thumbnails").string()));
        websiteIcons = std::make_unique<WebsiteIcons>(network, *settings, pool);
        context = std::make_unique<ClipViewContext>(ClipViewContext{
            *controller, *settings, pool, appIcons, *media, *websiteIcons, network, previewCache, preferences,
            *windowSystem, clicks.get(), nullptr});
        shelf = std::make_unique<FloatingShelfController>(*context);
    }

    void TearDown() override {
        shelf.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pool.waitForDone();
        context.reset();
        websiteIcons.reset();
        media.reset();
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

    ChildProcess& startEditor(const QString& windowClass, const QString& title) {
        ChildProcess& editor = start(TOVRA_HELPER_WINDOW, {"--class", windowClass, "--title", title}, title);
        EXPECT_TRUE(editor.waitForLine([](const QString& line) { return line.startsWith("ready "); }));
        EXPECT_TRUE(waitUntil([&] { return isFront(editor); }, kDeadline)) << title.toStdString() << " never came to the front";
        return editor;
    }

    bool isFront(const ChildProcess& process) {
        const auto front = frontmost->frontmostApplication();
        return front && front->processID == process.pid();
    }
    bool weAreFront() {
        const auto front = frontmost->frontmostApplication();
        return front && front->processID == ::getpid();
    }

    test::TempDir dir;
    std::shared_ptr<X11Connection> x11;
    std::unique_ptr<LinuxPasteboard> pasteboard;
    std::unique_ptr<X11FrontmostApplication> frontmost;
    std::unique_ptr<X11SyntheticKeyboard> keyboard;
    std::unique_ptr<X11WindowSystem> windowSystem;
    std::unique_ptr<X11GlobalPointerClicks> clicks;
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
    QThreadPool pool;
    NetworkAccess network;
    DesktopAppIconSource iconSource{IconTheme(QStringLiteral("hicolor"), {})};
    AppIconCache appIcons{iconSource, pool};
    std::unique_ptr<ClipMedia> media;
    std::unique_ptr<WebsiteIcons> websiteIcons;
    std::unique_ptr<ClipViewContext> context;
    std::unique_ptr<FloatingShelfController> shelf;
    std::vector<std::unique_ptr<ChildProcess>> helpers;
};

TEST_F(FloatingShelfX11Test, ATileClickPastesIntoTheApplicationInFrontThenAndTheShelfNeverTakesTheFocus) {
    ASSERT_TRUE(keyboard->isTrusted()) << "the X server has no XTEST";
    ChildProcess& editor = startEditor("TovraEditor", "editor");
    const QFuture<void> unlocked = controller->unlockAndStart();
    ASSERT_TRUE(waitUntil([&] { return unlocked.isFinished(); }, kDeadline));
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    copyElsewhere("from the shelf");
    const QFuture<void> pinned = controller->setPinned({controller->recentClips().at(0).id}, true);
    ASSERT_TRUE(waitUntil([&] { return pinned.isFinished(); }, kDeadline));

    shelf->show();
    ASSERT_TRUE(waitUntil([&] { return shelf->panel() && shelf->panel()->windowHandle() && shelf->panel()->windowHandle()->isExposed(); }, kDeadline));
    FloatingShelfList& list = shelf->view()->list();
    ASSERT_TRUE(waitUntil([&] { return list.clips().size() == 1; }, kDeadline));
    EXPECT_TRUE(isFront(editor)) << "showing the shelf took the focus";
    EXPECT_EQ(controller->pasteTarget()->processID, editor.pid());

    // The user moves on to another application; the shelf stays up beside it.
    ChildProcess& notes = startEditor("TovraNotes", "notes");
    ASSERT_TRUE(shelf->isVisible());

    const QPoint tile = list.viewport()->mapToGlobal(list.tileRect(0).center());
    xdotool({"mousemove", "--sync", QString::number(tile.x()), QString::number(tile.y()), "click", "1"});
    ASSERT_TRUE(notes.waitForLine([](const QString& line) { return line == "text from the shelf"; }))
        << "the application in front never received the paste";
    EXPECT_FALSE(editor.hasLine([](const QString& line) { return line.contains("from the shelf"); }))
        << "the paste went to the application in front when the shelf opened";
    EXPECT_TRUE(isFront(notes));
    EXPECT_FALSE(weAreFront()) << "clicking the shelf activated it";
    EXPECT_FALSE(shelf->panel()->isActiveWindow());
    EXPECT_TRUE(shelf->isVisible()) << "a click inside the shelf closed it";

    // Clicking its background (the header) does not give it the focus either.
    const QPoint header = shelf->panel()->mapToGlobal(QPoint(60, 12));
    xdotool({"mousemove", "--sync", QString::number(header.x()), QString::number(header.y()), "click", "1"});
    EXPECT_FALSE(waitUntil([&] { return weAreFront() || !isFront(notes); }, std::chrono::milliseconds(500)));
    EXPECT_TRUE(shelf->isVisible());

    // A lock hides it: the window is unmapped and dropped.
    const QPointer<QWidget> panel = shelf->panel();
    controller->lock();
    EXPECT_FALSE(shelf->isVisible());
    EXPECT_TRUE(waitUntil([&] { return panel.isNull(); }, kDeadline));
}

}  // namespace
}  // namespace tovra
