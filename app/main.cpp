// The composition root: builds the Linux platform services and the controller, unlocks the
// vault and captures every copy into it until SIGINT, SIGTERM or SIGHUP.
#include <QApplication>
#include <QClipboard>
#include <QSocketNotifier>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "controller/ClipboardController.h"
#include "controller/ConsoleToastCenter.h"
#include "controller/QtScheduler.h"
#include "controller/Settings.h"
#include "controller/WebsitePreviewCache.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "platform/Clock.h"
#include "platform/UnavailableSecureEnclave.h"
#include "platform/linux/LinuxPasteboard.h"
#include "platform/linux/LinuxScreenshotTool.h"
#include "platform/linux/QtHtmlToText.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11FrontmostApplication.h"
#include "platform/linux/X11SyntheticKeyboard.h"

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; the event loop reads the byte.
    if (::write(signalPipe[1], &byte, 1) < 0) {
    }
}

bool installTerminationSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return false;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A closed terminal or ended session (SIGHUP) quits as cleanly as SIGINT and SIGTERM.
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0 &&
           ::sigaction(SIGHUP, &action, nullptr) == 0;
}

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tovra;

    // The program needs an X server (clipboard ownership, the active window, XTest).
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    std::shared_ptr<X11Connection> x11;
    if (platform.isEmpty() || platform == "xcb") {
        x11 = X11Connection::open("xcb");
        if (!x11) {
            const char* display = std::getenv("DISPLAY");
            std::fprintf(stderr, "tovra: no X server to talk to (DISPLAY is %s)\n",
                         display && *display ? display : "not set");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.tovra"));
    QApplication::setQuitOnLastWindowClosed(false);

    if (!installTerminationSignals()) {
        std::perror("tovra: cannot install the signal handlers");
        return 1;
    }

    LinuxPasteboard pasteboard(QGuiApplication::clipboard());
    X11FrontmostApplication frontmost(x11);
    QtScheduler scheduler;
    SystemClock clock;
    X11SyntheticKeyboard keyboard(x11, QGuiApplication::clipboard());
    QtHtmlToText html;
    LinuxScreenshotTool screenshots;
    Settings settings;
    ConsoleToastCenter toasts(stdout);
    NoQuickLookCenter quickLook;
    WebsitePreviewCache previewCache;

    auto controller = std::make_unique<ClipboardController>(ControllerDependencies{
        .pasteboard = pasteboard,
        .frontmost = frontmost,
        .scheduler = scheduler,
        .clock = clock,
        .keyboard = keyboard,
        .html = html,
        .screenshots = screenshots,
        .settings = settings,
        .toasts = toasts,
        .quickLook = quickLook,
        .previewCache = previewCache,
        .keyProtector = std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
        .secretStore = std::make_shared<FileSecretStore>(FileSecretStore::defaultStore()),
        .vaultDirectory = defaultVaultDirectory(),
        .temporaryDirectory = std::filesystem::temp_directory_path(),
        .arguments = QCoreApplication::arguments(),
        .demoEnvironmentValue = environmentValue("TOVRA_DEMO"),
        .bundleIdentifier = QGuiApplication::desktopFileName(),
        .blobWriter = nullptr,
    });
    ClipboardController* model = controller.get();

    bool quitting = false;
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        if (::read(signalPipe[0], &byte, 1) < 0) return;
        if (quitting) return;
        quitting = true;
        model->prepareForTermination().then(&app, [&](bool mayQuit) {
            if (mayQuit) {
                QCoreApplication::quit();
                return;
            }
            // Quitting was cancelled (history could not be cleared); keep running.
            std::fprintf(stderr, "tovra: %s\n", model->status().toUtf8().constData());
            quitting = false;
        });
    });

    model->unlockAndStart().then(&app, [model] {
        const std::string folder = model->vaultDirectory().string();
        if (!model->isUnlocked()) {
            std::fprintf(stderr, "tovra: %s\n", model->status().toUtf8().constData());
            QCoreApplication::exit(1);
            return;
        }
        if (model->isDemo()) {
            std::fprintf(stderr, "tovra: demo vault at %s\n", folder.c_str());
        } else {
            std::fprintf(stderr, "tovra: capturing into %s\n", folder.c_str());
        }
    });

    const int status = app.exec();

    const bool demo = model->isDemo();
    const std::filesystem::path demoFolder = model->vaultDirectory();
    controller.reset();
    if (demo) {
        // The demo vault's keys lived only in memory; its files are of no further use.
        std::error_code ignored;
        std::filesystem::remove_all(demoFolder, ignored);
    }
    return status;
}
