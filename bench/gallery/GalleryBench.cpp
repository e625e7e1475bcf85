// Gallery figure at 10,000 and 100,000 clips: from the shortcut's show() to a visible panel
// whose card strip holds the loaded clips and is painted (cards with their previews as far as
// they are loaded). Reference: the controller's bare read of the same list (the 5,000 newest
// clips without a filter), which every opening waits on.
// Offscreen; the vault is filled by the vault benchmark's generator under a software key.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/ClipViewServices.h"
#include "bench/vault/VaultCorpus.h"
#include "controller/ClipboardController.h"
#include "controller/ConsoleToastCenter.h"
#include "controller/QtScheduler.h"
#include "controller/QuickLookCenter.h"
#include "controller/Settings.h"
#include "controller/WebsitePreviewCache.h"
#include "core/ClipFilters.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "platform/Clock.h"
#include "platform/UnavailableSecureEnclave.h"
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeFrontmostApplication.h"
#include "platform/fake/FakeHtmlToText.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeScreenshotTool.h"
#include "platform/fake/FakeSyntheticKeyboard.h"
#include "platform/fake/FakeWindowSystem.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/gallery/GalleryStrip.h"
#include "ui/gallery/NotchShelfController.h"

namespace tovra {
namespace {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 120000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

int run(int clips) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    auto protector = std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>());
    auto store = std::make_shared<FileSecretStore>(folder / "data" / "keys");
    {
        VaultKeyManager keys(protector, store);
        Vault vault(folder / "data", keys.firstRunCreateVault(false).get());
        bench::VaultCorpus(11).fill(vault, clips);
    }
    FakePasteboard pasteboard;
    FakeFrontmostApplication frontmost;
    QtScheduler scheduler;
    SystemClock clock;
    FakeSyntheticKeyboard keyboard;
    FakeHtmlToText html;
    FakeScreenshotTool screenshots;
    Settings settings(dir.filePath("Tovra.conf"));
    ConsoleToastCenter toasts(stderr);
    NoQuickLookCenter quickLook;
    WebsitePreviewCache previews;
    ClipboardController controller(ControllerDependencies{
        .pasteboard = pasteboard, .frontmost = frontmost, .scheduler = scheduler, .clock = clock,
        .keyboard = keyboard, .html = html, .screenshots = screenshots, .settings = settings, .toasts = toasts,
        .quickLook = quickLook, .previewCache = previews, .keyProtector = protector, .secretStore = store,
        .vaultDirectory = folder / "data", .temporaryDirectory = folder, .arguments = {}, .demoEnvironmentValue = {},
        .bundleIdentifier = QStringLiteral("app.tovra"), .blobWriter = nullptr});
    auto unlocked = controller.unlockAndStart();
    if (!waitUntil([&] { return unlocked.isFinished(); }) || !controller.isUnlocked()) {
        std::fprintf(stderr, "unlock failed: %s\n", controller.status().toUtf8().constData());
        return 1;
    }
    FakeAccessibilityPreferences preferences;
    preferences.setReduceMotion(true);  // measure the work, not the fade and the card entry
    FakeWindowSystem windowSystem(false);
    QThreadPool pool;
    DesktopAppIconSource iconSource(IconTheme(QStringLiteral("hicolor"), {}));
    AppIconCache appIcons(iconSource, pool);
    ClipViewServices clipViews({controller, settings, appIcons, previews, preferences, windowSystem, nullptr});
    NotchShelfController gallery(GalleryServices{.controller = controller, .toasts = toasts, .clipViews = clipViews.context()});

    const bool trace = !qEnvironmentVariableIsEmpty("TOVRA_BENCH_TRACE");
    std::vector<double> shows, bare;
    std::size_t cards = 0;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer bareTimer;
        bareTimer.start();
        auto loaded = controller.libraryClips(ClipFilters::none, std::string());
        if (!waitUntil([&] { return loaded.isFinished(); })) return 1;
        bare.push_back(static_cast<double>(bareTimer.nsecsElapsed()) / 1e6);
        if (trace) {
            QElapsedTimer collectionsTimer;
            collectionsTimer.start();
            auto collections = controller.loadCollections();
            if (!waitUntil([&] { return collections.isFinished(); })) return 1;
            std::fprintf(stderr, "bare list %.1f collections %.1f\n", bare.back(),
                         static_cast<double>(collectionsTimer.nsecsElapsed()) / 1e6);
        }

        QElapsedTimer timer;
        timer.start();
        gallery.show(nullptr, false);
        const double built = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (!waitUntil([&] { return gallery.view() && !gallery.view()->strip().clips().empty(); })) return 1;
        const double filled = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        gallery.panel()->repaint();
        if (trace) std::fprintf(stderr, "built %.1f filled %.1f painted %.1f\n", built, filled, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        shows.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        cards = gallery.view()->strip().clips().size();
        gallery.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const double p50 = percentile(shows, 0.5), p95 = percentile(shows, 0.95);
    const double bareP50 = percentile(bare, 0.5), bareP95 = percentile(bare, 0.95);
    const bool large = clips >= 100000;
    std::printf("FIGURE|gallery shortcut to visible panel with a painted strip (%zu cards), %d clips|p50 %.2f ms, p95 "
                "%.2f ms|bare list read p50 %.2f ms, p95 %.2f ms|%.2f|%s|%s\n",
                cards, clips, p50, p95, bareP50, bareP95, p50 / bareP50, large ? "<= 150 ms" : "-",
                large ? (p95 <= 150 ? "yes" : "NO") : "-");
    std::fflush(stdout);
    pool.waitForDone();
    return 0;
}

}  // namespace
}  // namespace tovra

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = !qEnvironmentVariableIsEmpty("TOVRA_BENCH_QUICK");
    for (int clips : quick ? std::vector<int>{2000, 10000} : std::vector<int>{10000, 100000})
        if (tovra::run(clips) != 0) return 1;
    return 0;
}
