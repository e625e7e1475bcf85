// The composition root: the self-test, the single-instance check, the X server, then the
// platform services, the controller and the shell.
#include <QApplication>
#include <QThreadPool>


#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/ClipViewServices.h"
#include "app/DataFolderLock.h"
#include "app/DemoConfigHome.h"
#include "app/GalleryOwner.h"
#include "app/GeometryTrace.h"
#include "app/LaunchOptions.h"
#include "app/LauncherOwner.h"
#include "app/ProgramServices.h"
#include "app/SelfTest.h"
#include "app/SingleInstance.h"
#include "app/StandardStreams.h"
#include "app/StallTrace.h"
#include "app/SurfaceWarmup.h"
#include "app/SurfaceRegistry.h"
#include "app/TerminationSignals.h"
#include "ui/popover/MenuBarPopover.h"
#include "ui/popover/RowThumbnail.h"
#include "app/TovraApp.h"
#include "core/AllocatorTuning.h"
#include "database/DatabaseLibraryTuning.h"
#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "crypto/CryptoLibraryTuning.h"
#include "platform/linux/SessionBus.h"
#include "platform/linux/X11Connection.h"
#include "ui/chrome/Theme.h"
#include "ui/gallery/FloatingShelfController.h"
#include "ui/launcher/QuickPasteController.h"

int main(int argc, char** argv) {
    using namespace tovra;
    openMissingStandardStreams();
    // Before anything starts: --help and a mistyped option never reach a running copy.
    if (const std::optional<int> status = answerCommandLine(checkCommandLine(argc, argv), stdout, stderr)) return *status;
    // Before anything reads it: without a session bus, no library waits to start one.
    SessionBus::disableAutolaunchWithoutBus();
    if (hasSelfTestSwitch(argc, argv)) return runSelfTest(argc, argv);
    // A quit signal while the program sets itself up is a quit like any later one (the
    // history cleared first where the user asked for that), not an end on the spot.
    TerminationSignals::catchEarly();

    // Resident memory stays near what is in use (with large vaults, tens of megabytes less).
    tuneAllocator();
    tuneDatabaseLibrary();
    tuneCryptoLibrary();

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

    // Decided as the controller decides it, from the same command line and environment.
    QStringList launchArguments;
    for (int i = 0; i < argc; ++i) launchArguments << QString::fromLocal8Bit(argv[i]);
    const char* demoValue = std::getenv("TOVRA_DEMO");
    const bool demo = ClipboardController::decideDemoMode(
        launchArguments, demoValue ? std::optional<std::string>(demoValue) : std::nullopt, QStringLiteral("app.tovra"));

    const SingleInstance::Folder folder = SingleInstance::defaultFolder();
    if (!folder.error.isEmpty()) {
        std::fprintf(stderr, "tovra: %s\n", folder.error.toUtf8().constData());
        return 1;
    }
    SingleInstance instance(folder.path, demo ? SingleInstance::Kind::demo : SingleInstance::Kind::vault);
    switch (instance.claim(std::chrono::seconds(5))) {
        case SingleInstance::Claim::first:
            break;
        case SingleInstance::Claim::reopenSent:
            return 0;
        case SingleInstance::Claim::unreachable:
            std::fprintf(stderr, "tovra: another Tovra is running but does not answer\n");
            return 1;
        case SingleInstance::Claim::failed:
            std::fprintf(stderr, "tovra: %s\n", instance.errorString().toUtf8().constData());
            return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.tovra"));
    QApplication::setQuitOnLastWindowClosed(false);
    Theme::applyTo(app);
    // Qt runs some work of its own (the scaling of a large picture among it) on its pool's
    // threads, up to one per core: they end soon after, with what they kept for reuse, rather
    // than half a minute later.
    QThreadPool::globalInstance()->setExpiryTimeout(workerThreadLifetimeMs);
    // Where the clickable parts are, for the end-to-end tests that drive the pointer.
    if (GeometryTrace::requested()) new GeometryTrace(&app);
    // How long the main thread stalls, for the benchmarks that drive the program.
    if (StallTrace::requested()) new StallTrace(&app);
    if (!instance.listen()) {
        // Still usable; only a later launch cannot reach this one.
        std::fprintf(stderr, "tovra: cannot listen for later launches: %s\n",
                     instance.errorString().toUtf8().constData());
    }

    // A demo's settings and login item are its own: nothing it changes reaches the real ones.
    std::filesystem::path demoConfigHome;
    if (demo) {
        try {
            demoConfigHome = makeDemoConfigHome(std::filesystem::temp_directory_path(), Settings::defaultPath());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tovra: cannot make the demo's settings folder: %s\n", e.what());
            return 1;
        }
    }
    ProgramServices services(x11, QString::fromStdString(demoConfigHome.string()));
    auto controller = std::make_unique<ClipboardController>(services.controllerDependencies(QApplication::arguments()));
    // One copy per vault, held before anything reads or writes it (first-run keys included).
    // A copy that the runtime folder's socket could not find (another session's) is left to
    // run: Tovra is running on this vault, as asked, so this one stops without an error.
    DataFolderLock dataLock(controller->vaultDirectory());
    if (!controller->isDemo()) {
        switch (dataLock.claim()) {
            case DataFolderLock::Claim::held:
                break;
            case DataFolderLock::Claim::heldElsewhere: {
                const pid_t holder = dataLock.holder();
                const std::string process = holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string();
                std::fprintf(stderr,
                             "tovra: another Tovra%s already runs on the vault in %s, started from another session; "
                             "this copy cannot reach it and stops\n",
                             process.c_str(), controller->vaultDirectory().c_str());
                return 0;
            }
            case DataFolderLock::Claim::failed:
                // The program runs as it did before the lock: a folder that cannot be made
                // holds no vault either (the unlock says why where the user looks), and a file
                // system without locks is no reason to refuse the user.
                std::fprintf(stderr, "tovra: cannot lock the vault folder: %s\n", dataLock.errorString().c_str());
                break;
        }
    }
    // Thumbnails, cards and Quick Look of every surface; dropped before the controller. From
    // here on the controller's Quick Look forwarder reaches the real panel.
    auto clipViews = std::make_unique<ClipViewServices>(services.clipViewDependencies(*controller));
    // The popover reaches the other surfaces through the delegate, which exists before the
    // first tray click builds the popover.
    AppDelegate* popoverDelegate = nullptr;
    SurfaceFactories surfaces = shellSurfaces(*controller, services.settings(), services.toasts(), services.chrome(),
                                              services.onboarding(), services.settingsServices(*controller),
                                              clipViews->context());
    surfaces.notchShelf = [&services, &controller, &clipViews] {
        const OnboardingPlatform input = services.onboarding();
        return makeGalleryOwner(*controller, services.settings(), services.toasts(), clipViews->context(),
                                {input.keyboard, input.screenshots});
    };
    surfaces.popover = [&services, &controller, &clipViews, &popoverDelegate]() -> std::unique_ptr<PopoverOwner> {
        const ChromeServices chrome = services.chrome();
        PopoverActions actions;
        actions.onLibrary = [&popoverDelegate] { popoverDelegate->showLibrary(); };
        actions.onShelf = [&popoverDelegate] { popoverDelegate->toggleGallery(); };
        actions.onPinboard = [&popoverDelegate] { popoverDelegate->togglePinboard(); };
        actions.openSettings = [&popoverDelegate] { popoverDelegate->settingsWindow().show(); };
        actions.quit = [&popoverDelegate] { popoverDelegate->applicationShouldTerminate(); };
        return std::make_unique<MenuBarPopover>(
            MenuBarPopoverServices{*controller, chrome.preferences, chrome.windowSystem, chrome.clicks, services.clock(),
                                   {}, clipThumbnails(clipViews->context()), &services.settings()},
            std::move(actions));
    };
    surfaces.quickPaste = [&services, &clipViews] {
        return makeLauncherOwner(services.settings(),
                                 LauncherServices{clipViews->context(), [&clipViews](const Clip& clip, const QWidget* from) {
                                                      if (clipViews) clipViews->quickLook().show(clip, from);
                                                  }});
    };
    surfaces.floatingShelf = [&clipViews]() -> std::unique_ptr<PanelOwner> {
        return std::make_unique<FloatingShelfController>(clipViews->context());
    };
    auto shell = std::make_unique<TovraApp>(
        AppDelegateDependencies{
            .controller = *controller,
            .settings = services.settings(),
            .quickLook = services.quickLook(),
            .surfaces = std::move(surfaces),
            .arguments = QApplication::arguments(),
            .previewSurface = buildPreviewSurface(),
            .terminate = endEventLoop,
            .startShortcutsAndHover = [&services](AppDelegate& delegate) { services.input().start(delegate); },
        },
        instance);
    popoverDelegate = &shell->delegate();
    if (!shell->launch()) {
        std::perror("tovra: cannot install the signal handlers");
        return 1;
    }
    // Once the start's own work is done: what the surfaces' first openings would load.
    auto warmup = std::make_unique<SurfaceWarmup>(clipViews->pool());
    warmup->start(3000);

    const int status = app.exec();

    const std::filesystem::path demoFolder = controller->vaultDirectory();
    shell.reset();
    warmup.reset();
    clipViews.reset();
    controller.reset();
    if (demo) {
        // The demo vault's keys lived only in memory; its files are of no further use.
        std::error_code ignored;
        std::filesystem::remove_all(demoFolder, ignored);
        std::filesystem::remove_all(demoConfigHome, ignored);
    }
    return status;
}
