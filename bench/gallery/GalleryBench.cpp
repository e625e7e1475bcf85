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
#include "bench/support/BenchController.h"
#include "bench/support/UiBench.h"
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

int run(int clips) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    bench::seedVault(folder / "data", clips);
    bench::BenchController program(folder / "data", folder / "Tovra.conf");
    if (!program.unlock()) return 1;
    ClipboardController& controller = *program.controller;
    FakeAccessibilityPreferences preferences;
    // The work, not the fade and the card entry; TOVRA_BENCH_MOTION keeps the motion on, so the
    // first frame is drawn through the card's entry effect.
    const bool motion = !qEnvironmentVariableIsEmpty("TOVRA_BENCH_MOTION");
    preferences.setReduceMotion(!motion);
    FakeWindowSystem windowSystem(false);
    DesktopAppIconSource iconSource(IconTheme(QStringLiteral("hicolor"), {}));
    QThreadPool pool;  // ends the lookups still running before the source goes
    AppIconCache appIcons(iconSource, pool);
    ClipViewServices clipViews({controller, program.settings, appIcons, program.previewCache, preferences, windowSystem, nullptr});
    NotchShelfController gallery(GalleryServices{.controller = controller, .toasts = program.toasts, .clipViews = clipViews.context()});

    const bool trace = !qEnvironmentVariableIsEmpty("TOVRA_BENCH_TRACE");
    std::vector<double> shows, bare, frames;
    std::size_t cards = 0;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer bareTimer;
        bareTimer.start();
        auto loaded = controller.libraryClips(ClipFilters::none, std::string());
        if (!bench::spinUntil([&] { return loaded.isFinished(); })) return 1;
        bare.push_back(static_cast<double>(bareTimer.nsecsElapsed()) / 1e6);
        if (trace) {
            QElapsedTimer collectionsTimer;
            collectionsTimer.start();
            auto collections = controller.loadCollections();
            if (!bench::spinUntil([&] { return collections.isFinished(); })) return 1;
            std::fprintf(stderr, "bare list %.1f collections %.1f\n", bare.back(),
                         static_cast<double>(collectionsTimer.nsecsElapsed()) / 1e6);
        }

        QElapsedTimer timer;
        timer.start();
        gallery.show(nullptr, false);
        const double built = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (!bench::spinUntil([&] { return gallery.view() && !gallery.view()->strip().clips().empty(); })) return 1;
        const double filled = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        gallery.panel()->repaint();
        if (trace) std::fprintf(stderr, "built %.1f filled %.1f painted %.1f\n", built, filled, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        shows.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        {
            // One more whole frame: at rest, or as the card's entry draws them while it runs.
            QElapsedTimer frame;
            frame.start();
            gallery.panel()->repaint();
            frames.push_back(static_cast<double>(frame.nsecsElapsed()) / 1e6);
        }
        cards = gallery.view()->strip().clips().size();
        gallery.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const double p50 = bench::percentile(shows, 0.5), p95 = bench::percentile(shows, 0.95);
    const double bareP50 = bench::percentile(bare, 0.5), bareP95 = bench::percentile(bare, 0.95);
    const bool large = clips >= 100000;
    std::printf("FIGURE|gallery shortcut to visible panel with a painted strip (%zu cards), %d clips|p50 %.2f ms, p95 "
                "%.2f ms|bare list read p50 %.2f ms, p95 %.2f ms|%.2f|%s|%s\n",
                cards, clips, p50, p95, bareP50, bareP95, p50 / bareP50, large ? "<= 150 ms" : "-",
                large ? (p95 <= 150 ? "yes" : "NO") : "-");
    std::printf("FIGURE|gallery whole frame right after opening (%s), %d clips|p50 %.2f ms, p95 %.2f ms|-|-|-|-\n",
                motion ? "entry motion running" : "at rest", clips, bench::percentile(frames, 0.5),
                bench::percentile(frames, 0.95));
    std::fflush(stdout);
    pool.waitForDone();
    return 0;
}

}  // namespace
}  // namespace tovra

int main(int argc, char** argv) {
    return tovra::bench::runAtEveryVaultSize<QApplication>(argc, argv, tovra::run);
}
