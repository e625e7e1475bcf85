// Gallery figures at 10,000 and 100,000 clips: from the shortcut's show() to a visible panel
// whose card strip holds the loaded clips and is painted (cards with their previews as far as
// they are loaded). Reference: the controller's bare read of the same list (the 5,000 newest
// clips without a filter), which every opening waits on. And the program's CPU time for 20
// copies made while the gallery is open over its 5,000 clips, on its strip and on its widgets
// dashboard, beside the same copies with it closed.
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
#include "bench/support/CopyCost.h"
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
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeScreenshotTool.h"
#include "platform/fake/FakeSyntheticKeyboard.h"
#include "platform/fake/FakeWindowSystem.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "core/GallerySelection.h"
#include "ui/gallery/GalleryStrip.h"
#include "ui/gallery/GalleryView.h"
#include "ui/gallery/NotchShelfController.h"
#include "ui/gallery/WidgetsBento.h"

namespace tovra {
namespace {

// The program's CPU time for 20 copies with the gallery closed, then open on its strip of
// 5,000 cards, then open on its widgets dashboard; then, with no clip pinned, closed and open
// on its strip again. Each up to the end of every read the gallery started for them. Needs
// capture running.
void measureCopies(bench::BenchController& program, ClipViewServices& clipViews, int clips) {
    constexpr int count = 20;
    ClipboardController& controller = *program.controller;
    bench::RunningReads reads;
    GalleryLoads counted = GalleryLoads::from(controller);
    counted.clips = [&reads, read = counted.clips](const std::string& search) { return reads.track(read(search)); };
    counted.clipsWithHead = [&reads, read = counted.clipsWithHead](const std::string& search,
                                                                   ClipboardController::ClipListHead head) {
        return reads.track(read(search, std::move(head)));
    };
    counted.collections = [&reads, read = counted.collections] { return reads.track(read()); };
    counted.among = [&reads, read = counted.among](const std::vector<std::int64_t>& ids, const std::string& search) {
        return reads.track(read(ids, search));
    };
    ClipViewContext& context = clipViews.context();
    // The program's dashboard, its favourites counted.
    GalleryWidgetsPageFactory widgets = [&](const GalleryWidgetsInputs& inputs, QWidget* parent) -> QWidget* {
        const BentoFavoritesLoad favorites = [&] {
            ClipFilters pinned;
            pinned.pinnedOnly = true;
            return reads.track(controller.libraryClips(pinned, ""));
        };
        return new WidgetsBento(context, {inputs.allClips, inputs.collections, inputs.onSelectCategory, inputs.onClose, favorites},
                                parent);
    };
    NotchShelfController gallery(GalleryServices{.controller = controller,
                                                 .toasts = program.toasts,
                                                 .clipViews = context,
                                                 .widgetsPage = widgets,
                                                 .loads = counted});
    const auto settled = [&] { return reads.running() == 0; };
    // The copies start on a gallery already drawn: its first frame is the opening's cost (the
    // opening figures below), not theirs.
    const auto drawn = [&] {
        const double before = bench::processCpuMs();
        gallery.panel()->repaint();
        bench::spinUntil(settled);
        return bench::processCpuMs() - before;
    };
    bench::copiesCpuMs(program, "to warm up", 5, settled);
    const double closed = bench::copiesCpuMs(program, "with the gallery closed", count, settled);

    const std::size_t all = std::min<std::size_t>(static_cast<std::size_t>(clips), ClipboardController::libraryLimit);
    gallery.show(nullptr, false);
    bench::spinUntil([&] { return gallery.view() && gallery.view()->strip().clips().size() == all && settled(); });
    const double stripFrame = drawn();
    const int readsBefore = reads.started();
    const double strip = bench::copiesCpuMs(program, "with the gallery open", count, settled);
    const int stripReads = reads.started() - readsBefore;

    gallery.view()->state().select(GallerySelection::widgets());
    bench::spinUntil([&] {
        auto* bento = qobject_cast<WidgetsBento*>(gallery.view()->widgetsPage());
        return bento && bento->presenter().favoritesLoaded() && settled();
    });
    const double widgetsFrame = drawn();
    const int widgetsBefore = reads.started();
    const double dashboard = bench::copiesCpuMs(program, "with the widgets open", count, settled);
    const int widgetsReads = reads.started() - widgetsBefore;
    gallery.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The seeded vault's pinned clips (one in a hundred) fill the strip's first screen, so the
    // copies above joined out of sight. Without pins each copy is the first card and moves
    // every card shown.
    ClipFilters pinnedOnly;
    pinnedOnly.pinnedOnly = true;
    QFuture<std::vector<Clip>> pinnedClips = controller.libraryClips(pinnedOnly, std::string());
    bench::spinUntil([&] { return pinnedClips.isFinished(); });
    std::vector<std::int64_t> pinned;
    for (const Clip& clip : pinnedClips.result()) pinned.push_back(clip.id);
    QFuture<void> unpinned = controller.setPinned(pinned, false);
    bench::spinUntil([&] { return unpinned.isFinished() && settled(); });
    const double closedUnpinned = bench::copiesCpuMs(program, "with the gallery closed, nothing pinned", count, settled);
    gallery.show(nullptr, false);
    bench::spinUntil([&] { return gallery.view() && gallery.view()->strip().clips().size() == all && settled(); });
    const double unpinnedFrame = drawn();
    const double firstCard = bench::copiesCpuMs(program, "with the gallery open, nothing pinned", count, settled);
    gallery.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    std::printf("gallery copies: %d reads with the strip open, %d with the widgets open\n", stripReads, widgetsReads);
    std::printf("gallery copies: the first frames drawn before them took %.0f, %.0f and %.0f ms of CPU\n", stripFrame,
                widgetsFrame, unpinnedFrame);
    const auto figure = [&](const char* what, double ms, double reference, const char* pins) {
        const double ratio = reference > 0 ? ms / reference : 0;
        std::printf("FIGURE|program CPU for %d copies with the gallery open on %s over %zu cards, %d clips%s|%.0f ms|"
                    "the same copies with it closed %.0f ms|%.2f|<= 1.5x closed|%s\n",
                    count, what, all, clips, pins, ms, reference, ratio, ratio <= 1.5 ? "yes" : "NO");
    };
    figure("its strip", strip, closed, "");
    figure("its widgets", dashboard, closed, "");
    figure("its strip", firstCard, closedUnpinned, ", none pinned (each copy the first card)");
    std::fflush(stdout);
}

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

    // TOVRA_BENCH_ONLY=copies or =open runs one part (for a profiler).
    const QByteArray only = qgetenv("TOVRA_BENCH_ONLY");
    if (only.isEmpty() || only == "copies") measureCopies(program, clipViews, clips);
    if (!only.isEmpty() && only != "open") {
        pool.waitForDone();
        return 0;
    }
    controller.toggleCapture();  // nothing captures behind the openings

    const bool trace = !qEnvironmentVariableIsEmpty("TOVRA_BENCH_TRACE");
    auto timed = [](auto future) {
        QElapsedTimer timer;
        timer.start();
        const bool finished = bench::spinUntil([&] { return future.isFinished(); });
        return finished ? static_cast<double>(timer.nsecsElapsed()) / 1e6 : -1.0;
    };
    std::vector<double> firsts, shows, bare, newest, frames;
    std::size_t cards = 0, firstCards = 0;
    for (int i = 0; i < 15; ++i) {
        bare.push_back(timed(controller.libraryClips(ClipFilters::none, std::string())));
        newest.push_back(timed(controller.query(std::string(), std::nullopt)));
        if (bare.back() < 0 || newest.back() < 0) return 1;
        if (trace) std::fprintf(stderr, "bare list %.1f newest %.1f collections %.1f\n", bare.back(), newest.back(),
                                timed(controller.loadCollections()));

        QElapsedTimer timer;
        timer.start();
        gallery.show(nullptr, false);
        const double built = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (!bench::spinUntil([&] { return gallery.view() && !gallery.view()->strip().clips().empty(); })) return 1;
        gallery.panel()->repaint();
        firsts.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        firstCards = gallery.view()->strip().clips().size();
        // Every card the gallery lists (the 5,000 newest, or all of a smaller vault).
        const std::size_t all = std::min<std::size_t>(static_cast<std::size_t>(clips), ClipboardController::libraryLimit);
        if (!bench::spinUntil([&] { return gallery.view()->strip().clips().size() == all; })) return 1;
        const double filled = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        gallery.panel()->repaint();
        if (trace) {
            std::fprintf(stderr, "built %.1f first %zu cards painted %.1f filled %.1f painted %.1f\n", built, firstCards,
                         firsts.back(), filled, static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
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

    const double firstP50 = bench::percentile(firsts, 0.5), firstP95 = bench::percentile(firsts, 0.95);
    const double p50 = bench::percentile(shows, 0.5), p95 = bench::percentile(shows, 0.95);
    const double bareP50 = bench::percentile(bare, 0.5), bareP95 = bench::percentile(bare, 0.95);
    const double newestP50 = bench::percentile(newest, 0.5);
    const bool large = clips >= 100000;
    const double firstRatio = firstP50 / newestP50;
    std::printf("FIGURE|gallery shortcut to its first visible cards painted, %d clips|p50 %.2f ms, p95 %.2f ms|newest-1,000 "
                "read p50 %.2f ms|%.2f|%s|%s\n",
                clips, firstP50, firstP95, newestP50, firstRatio, large ? "<= 1.2x newest read" : "-",
                large ? (firstRatio <= 1.2 ? "yes" : "NO") : "-");
    std::printf("FIGURE|gallery shortcut to a painted strip of all %zu cards, %d clips|p50 %.2f ms, p95 %.2f ms|bare list "
                "read p50 %.2f ms, p95 %.2f ms|%.2f|-|-\n",
                cards, clips, p50, p95, bareP50, bareP95, p50 / bareP50);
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
