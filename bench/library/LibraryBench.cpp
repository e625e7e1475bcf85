// The library window's two user-facing costs, on the offscreen platform (the software
// renderer):
//  - opening it: from the window controller's show() to the list populated with 5,000 clips
//    and painted, over a vault of 100,000 realistic clips (the vault benchmark's corpus);
//  - scrolling its grid of 5,000 cards: the longest frame (what arrived is delivered, the
//    grid moves by one wheel step and the whole viewport is painted) over the whole grid.
// The reference is the controller's own query for the same 5,000 clips, measured in the same
// run: what the window adds is the ratio. Also the opening over a vault whose first 300 listed
// clips are secret-bearing texts of 62 KB, beside the same vault with short plain texts of the
// same words in their place.
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QThreadPool>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/library/LibraryUpkeep.h"
#include "bench/support/BenchController.h"
#include "bench/support/LibraryBenchProgram.h"
#include "bench/support/UiBench.h"
#include "bench/vault/VaultCorpus.h"
#include "controller/ClipboardController.h"
#include "controller/ConsoleToastCenter.h"
#include "controller/QtScheduler.h"
#include "controller/Settings.h"
#include "controller/WebsitePreviewCache.h"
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
#include "ui/chrome/Theme.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/library/LibraryCardGrid.h"
#include "ui/library/LibraryWindowController.h"
#include "app/ClipViewServices.h"
#include "vault/Vault.h"

namespace {

using namespace tovra;
namespace fs = std::filesystem;

constexpr std::size_t listed = 5000;
// 100,000 clips; 10,000 for quick trials (TOVRA_BENCH_QUICK).
int vaultClips() { return qEnvironmentVariableIsSet("TOVRA_BENCH_QUICK") ? 10000 : 100000; }

using bench::elapsedMs;
using bench::spinUntil;
using bench::stats;
using bench::Stats;

using Program = bench::LibraryBenchProgram;

bool trace() { return qEnvironmentVariableIsSet("TOVRA_BENCH_TRACE"); }

// What the main thread did in a stretch beyond the wall time: its own CPU time, and how
// often it gave the CPU up by itself (it waited: a lock, a future, a sleep) or was put aside
// for another runnable thread (a busy machine).
struct ThreadUse {
    double cpuMs = 0;
    long waits = 0;
    long preempted = 0;

    static ThreadUse now() {
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        rusage use{};
        getrusage(RUSAGE_THREAD, &use);
        return {static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6, use.ru_nvcsw,
                use.ru_nivcsw};
    }
    ThreadUse since(const ThreadUse& start) const {
        return {cpuMs - start.cpuMs, waits - start.waits, preempted - start.preempted};
    }
};

// show() on a fresh window controller to its first screen of rows painted, and on to the
// whole list of 5,000 populated and painted. The references, measured right after each
// opening once every read it started has ended (its sidebar's lists follow the rows): the
// controller's read of the newest 1,000 clips (the least any first screen waits for) and its
// own query for the library's 5,000, each warm.
struct Openings {
    std::vector<double> firsts, opens, queries, newest;
};

// Whether the list's viewport was painted with rows in it.
class RowsPainted : public QObject {
public:
    explicit RowsPainted(LibraryWindow& window) : window_(window) { window.listView().viewport()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && window_.listView().isVisible() && window_.listView().model()->rowCount() > 0)
            seen = true;
        return QObject::eventFilter(watched, event);
    }
    bool seen = false;

private:
    LibraryWindow& window_;
};
Openings measureOpenings(Program& program) {
    bench::CountedLoads loads(*program.controller);
    Openings out;
    auto timed = [](auto future) {
        QElapsedTimer timer;
        timer.start();
        spinUntil([&] { return future.isFinished(); });
        return elapsedMs(timer);
    };
    for (int i = 0; i < 12; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto owner = std::make_unique<LibraryWindowController>(bench::countedServices(program, loads));
        owner->show();
        LibraryWindow& window = *owner->window();
        const double shown = elapsedMs(timer);
        // The first screen is on it once the list's rows are painted: by the window's first
        // paint when they came before it, else by one more.
        RowsPainted rowsPainted(window);
        spinUntil([&] { return !window.state().clips().empty() && window.page() == LibraryWindow::Page::list; });
        const double headListed = elapsedMs(timer);
        if (!rowsPainted.seen) window.repaint();
        const double first = elapsedMs(timer);
        const std::size_t firstRows = window.state().clips().size();
        spinUntil([&] { return window.state().clips().size() == listed && window.page() == LibraryWindow::Page::list; });
        const double answered = elapsedMs(timer);
        window.repaint();
        const double ms = elapsedMs(timer);
        if (trace()) {
            std::printf("open: shown %.1f ms, first %zu rows listed %.1f ms, painted %.1f ms, answered %.1f ms, painted %.1f ms\n",
                        shown, firstRows, headListed, first, answered, ms);
        }
        if (i >= 2) {  // the first runs warm caches and fonts
            out.firsts.push_back(first);
            out.opens.push_back(ms);
        }
        spinUntil([&] { return loads.running() == 0; });
        owner.reset();
        QCoreApplication::processEvents();

        // Each reference read twice, the second measured: a read's figure depends on what the
        // read before it left in its reader's page cache (the library's 5,000 clips push out
        // much of a 100,000-clip table), so each is taken warm, its least.
        auto warm = [&timed](auto read) {
            timed(read());
            return timed(read());
        };
        const double query = warm([&] { return program.controller->sharedLibraryClips(ClipFilters{}, "", {}); });
        const double read = warm([&] { return program.controller->query("", std::nullopt); });
        if (i >= 2) {
            out.queries.push_back(query);
            out.newest.push_back(read);
        }
        if (trace()) {
            // What the window's side lists cost on their own.
            const double collections = timed(program.controller->loadCollections());
            const double sources = timed(program.controller->loadSources());
            std::printf("alone: library query %.1f ms, newest-1,000 read %.1f ms, collections %.1f ms, sources %.1f ms\n",
                        query, read, collections, sources);
        }
    }
    return out;
}

void measureOpening(Program& program) {
    const Openings openings = measureOpenings(program);
    const Stats first = stats(openings.firsts);
    const Stats open = stats(openings.opens);
    const Stats query = stats(openings.queries);
    const Stats read = stats(openings.newest);
    const double firstRatio = read.p50 > 0 ? first.p50 / read.p50 : 0;
    const double wholeRatio = query.p50 > 0 ? open.p50 / query.p50 : 0;
    std::printf("FIGURE|library show() to its first screen of rows painted, %d clips|p50 %.1f ms, p95 %.1f ms|newest-1,000 "
                "read p50 %.1f ms|%.2f|<= 1.2x newest read|%s\n",
                vaultClips(), first.p50, first.p95, read.p50, firstRatio, firstRatio <= 1.2 ? "yes" : "NO");
    std::printf("FIGURE|library show() to all %zu rows listed and painted, %d clips|p50 %.1f ms, p95 %.1f ms|library query "
                "of %zu clips p50 %.1f ms|%.2f|<= 1.3x its query|%s\n",
                listed, vaultClips(), open.p50, open.p95, listed, query.p50, wholeRatio, wholeRatio <= 1.3 ? "yes" : "NO");
}

// The openings over a vault whose first listed clips are secret-bearing texts, beside the plain
// vault of the same size.
void measureOpeningOverSecrets(int clips) {
    const fs::path folder = fs::temp_directory_path() / ("tovra-library-bench-" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(clips));
    fs::remove_all(folder);
    std::printf("seeding %d clips, and again with secret-bearing texts…\n", clips);
    std::fflush(stdout);
    bench::seedPlainVault(folder / "plain", clips);
    bench::seedSecretVault(folder / "secrets", clips);
    // In the order plain, secrets, secrets, plain: the machine's drift and what a first program
    // leaves to a second fall on both alike.
    Openings plain, secrets;
    for (Openings* openings : {&plain, &secrets, &secrets, &plain}) {
        const fs::path vault = folder / (openings == &plain ? "plain" : "secrets");
        fs::create_directories(vault / "tmp");
        Program program(vault);
        if (!program.unlock()) std::exit(1);
        program.controller->toggleCapture();
        const Openings measured = measureOpenings(program);
        openings->firsts.insert(openings->firsts.end(), measured.firsts.begin(), measured.firsts.end());
        openings->opens.insert(openings->opens.end(), measured.opens.begin(), measured.opens.end());
        program.controller->lock();
    }
    bench::printOverSecrets("library show() to its first screen of rows painted", clips, secrets.firsts, plain.firsts);
    bench::printOverSecrets("library show() to all its rows listed and painted", clips, secrets.opens, plain.opens);
    fs::remove_all(folder);
}

// The grid of 5,000 cards scrolled from top to bottom, one wheel step per frame.
void measureScrolling(Program& program) {
    LibraryWindowController owner(program.services());
    owner.show();
    LibraryWindow& window = *owner.window();
    spinUntil([&] { return window.state().clips().size() == listed; });
    QElapsedTimer switching;
    switching.start();
    window.state().setViewMode(LibraryViewMode::grid);
    window.repaint();
    const double switched = elapsedMs(switching);
    LibraryCardGrid& grid = window.gridView();
    QScrollBar& bar = *grid.verticalScrollBar();
    // Qt's wheel step: three single steps.
    const int step = 3 * bar.singleStep();
    std::vector<double> frames;
    std::vector<double> cpu;
    int value = 0;
    while (value < bar.maximum()) {
        value = std::min(bar.maximum(), value + step);
        QElapsedTimer frame;
        frame.start();
        const ThreadUse before = ThreadUse::now();
        QCoreApplication::processEvents();
        const double delivered = elapsedMs(frame);
        bar.setValue(value);
        const double moved = elapsedMs(frame);
        grid.viewport()->repaint();
        frames.push_back(elapsedMs(frame));
        const ThreadUse used = ThreadUse::now().since(before);
        cpu.push_back(used.cpuMs);
        if (trace() && (frames.back() > 16 || used.cpuMs > 8 || used.waits > 0)) {
            std::printf("frame %zu at %d: delivered %.1f ms, moved %.1f ms, painted %.1f ms; main thread CPU %.1f ms, "
                        "%ld waits, %ld times preempted\n",
                        frames.size(), value, delivered, moved, frames.back(), used.cpuMs, used.waits, used.preempted);
        }
    }
    const Stats scroll = stats(frames);
    if (trace()) {
        const Stats own = stats(cpu);
        std::printf("scroll: main thread CPU per frame p50 %.1f ms, p95 %.1f ms, longest %.1f ms\n", own.p50, own.p95,
                    own.worst);
    }
    std::printf("FIGURE|library grid of %zu cards scrolled, longest frame (%zu frames, software renderer)|%.1f ms "
                "(p50 %.1f ms, p95 %.1f ms)|-|-|<= 16 ms|%s\n",
                listed, frames.size(), scroll.worst, scroll.p50, scroll.p95, scroll.worst <= 16 ? "yes" : "NO");
    std::printf("FIGURE|library switch from list to the grid of %zu cards, painted|%.1f ms|-|-|-|-\n", listed, switched);
}

}  // namespace

int main(int argc, char** argv) {
    const auto seed = [](const fs::path& folder) {
        std::printf("seeding %d clips…\n", vaultClips());
        std::fflush(stdout);
        bench::seedVault(folder, vaultClips());
    };
    const int status = bench::runLibraryBenchProgram(argc, argv, "library", seed, [](Program& program) {
        // TOVRA_BENCH_ONLY=closed, =filing, =open, =scroll or =secrets runs one part (for a profiler).
        const QByteArray only = qgetenv("TOVRA_BENCH_ONLY");
        // Before any window is opened: its first half copies with the library never opened.
        if (only.isEmpty() || only == "closed") bench::measureClosedLibrary(program);
        program.controller->toggleCapture();  // nothing captures behind the other measurements
        if (only.isEmpty() || only == "filing") bench::measureFiling(program);
        if (only.isEmpty() || only == "open") measureOpening(program);
        if (only.isEmpty() || only == "scroll") measureScrolling(program);
        if (only.isEmpty() || only == "secrets") {
            for (int clips : bench::secretVaultSizes()) measureOpeningOverSecrets(clips);
        }
        return 0;
    });
    if (status != 0) return status;
    std::printf("NOTE|library: offscreen platform (software renderer), 1040 x 680 window; opening builds the window, "
                "loads collections, sources and 5,000 clips and paints; scrolling moves the grid by one wheel step "
                "(72 px) per frame from top to bottom, each frame delivering what arrived and painting the viewport; "
                "copies are texts from another application, each to its clip stored and published, with capture "
                "polling every 200 ms; filing and deleting act on 100 clips selected in the list, each to the list "
                "reloaded\n");
    return 0;
}
