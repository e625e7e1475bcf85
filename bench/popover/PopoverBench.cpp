// The popover's two user-facing latencies, on the offscreen platform:
//  - show(): from building and showing the popover to its list populated and painted;
//  - a keystroke in its search field to the list updated and painted.
// Each over a vault of realistic clips (the vault benchmark's corpus) opened by the real
// controller on platform fakes. The reference is the controller's own query for the same
// text, measured in the same run: what the popover adds is the ratio. Also the shows over a
// vault whose first 300 listed clips are secret-bearing texts of 62 KB beside the same vault
// with short plain texts of the same words in their place, and the program's CPU for 300 such
// texts copied one after another.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchController.h"
#include "bench/support/CopyCost.h"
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
#include "paste/PasteAction.h"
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
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/WebsiteIcons.h"
#include "ui/popover/SearchField.h"
#include "ui/popover/TovraMenuView.h"
#include "vault/Vault.h"

namespace {

using namespace tovra;
namespace fs = std::filesystem;

using bench::elapsedMs;
using bench::spinUntil;
using bench::stats;
using bench::Stats;

struct Program : bench::BenchController {
    explicit Program(const fs::path& folder) : BenchController(folder, folder / "Tovra.conf") {
        media = std::make_unique<ClipMedia>(*controller, pool, IconTheme(QStringLiteral("hicolor"), {}), QString());
        context = std::make_unique<ClipViewContext>(ClipViewContext{*controller, settings, pool, appIcons, *media,
                                                                    websiteIcons, network, previewCache, preferences,
                                                                    windowSystem, nullptr, nullptr});
    }
    ~Program() { pool.waitForDone(); }

    // As the program builds it: rows with the shared clip thumbnails.
    std::unique_ptr<TovraMenuView> makeView() {
        return std::make_unique<TovraMenuView>(
            MenuViewServices{*controller, preferences, windowSystem, clock, clipThumbnails(*context)}, PopoverActions{});
    }

    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windowSystem{true};
    QThreadPool pool;
    NetworkAccess network;
    DesktopAppIconSource iconSource{IconTheme(QStringLiteral("hicolor"), {})};
    AppIconCache appIcons{iconSource, pool};
    WebsiteIcons websiteIcons{network, settings, pool};
    std::unique_ptr<ClipMedia> media;
    std::unique_ptr<ClipViewContext> context;
};


// When a widget was first painted after the watch began (the window exposed and drawn).
struct FirstPaint final : QObject {
    explicit FirstPaint(const QElapsedTimer& since) : since(since) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && ms < 0) ms = elapsedMs(since);
        return false;
    }
    const QElapsedTimer& since;
    double ms = -1;
};

// The controller's query alone, answered on the main thread.
double queryMs(ClipboardController& controller, const std::string& text) {
    QElapsedTimer timer;
    timer.start();
    QFuture<std::vector<Clip>> answer = controller.query(text, std::nullopt);
    spinUntil([&] { return answer.isFinished(); });
    return elapsedMs(timer);
}

// A program over the vault in `folder`, unlocked, nothing captured behind the measurements
// unless `capturing`.
std::unique_ptr<Program> openProgram(const fs::path& folder, bool capturing = false) {
    auto program = std::make_unique<Program>(folder);
    QFuture<void> unlock = program->controller->unlockAndStart(std::nullopt);
    if (!spinUntil([&] { return unlock.isFinished(); }) || !program->controller->isUnlocked()) {
        std::fprintf(stderr, "popover bench: the vault did not open: %s\n",
                     program->controller->status().toStdString().c_str());
        std::exit(1);
    }
    if (!capturing) program->controller->toggleCapture();
    return program;
}

fs::path benchFolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / ("tovra-popover-bench-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder / "tmp");
    return folder;
}

// show() to a populated, painted popover, and on to the controller's answer applied; the
// reference is the controller's query of the newest clips after each.
struct Shows {
    std::vector<double> populated, answered, queries;
};
// One such show; the first few (`counted` false) warm caches and fonts.
void measureShow(Program& program, bool counted, Shows& out) {
    QElapsedTimer timer;
    timer.start();
    auto view = program.makeView();
    const double built = elapsedMs(timer);
    FirstPaint paint(timer);
    view->installEventFilter(&paint);
    view->show();
    const double shown = elapsedMs(timer);
    // Drawn on screen with its clips: the first paint once the list holds them.
    spinUntil([&] { return !view->displayed().empty(); });
    if (paint.ms < 0 || view->displayed().empty()) paint.ms = -1;
    spinUntil([&] { return paint.ms >= 0; });
    const double populated = paint.ms;
    view->removeEventFilter(&paint);
    spinUntil([&] { return !view->isReloading(); });
    view->repaint();
    const double answered = elapsedMs(timer);
    if (qEnvironmentVariableIsSet("TOVRA_BENCH_TRACE")) {
        std::printf("show: built %.1f ms, shown %.1f ms, populated and painted %.1f ms, answer painted %.1f ms\n", built,
                    shown, populated, answered);
    }
    if (counted) {
        out.populated.push_back(populated);
        out.answered.push_back(answered);
    }
    view.reset();
    QCoreApplication::processEvents();
    if (counted) out.queries.push_back(queryMs(*program.controller, ""));
}

constexpr int showsMeasured = 25, showsWarming = 3;

void measureCopies(Program& program, int count);

void measure(int count, bool keystrokes) {
    const fs::path folder = benchFolder(std::to_string(count));
    std::printf("seeding %d clips…\n", count);
    std::fflush(stdout);
    bench::seedVault(folder, count);
    {
        std::unique_ptr<Program> opened = openProgram(folder);
        Program& program = *opened;
        Shows shows;
        for (int i = 0; i < showsMeasured; ++i) measureShow(program, i >= showsWarming, shows);
        const Stats show = stats(shows.populated);
        const Stats answer = stats(shows.answered);
        const Stats showRef = stats(shows.queries);
        const double target = count <= 10000 ? 50 : 0;
        std::printf("FIGURE|popover show() to a populated list, %d clips|p50 %.1f ms, p95 %.1f ms|query of the newest "
                    "clips p50 %.1f ms|%.2f|%s|%s\n",
                    count, show.p50, show.p95, showRef.p50, showRef.p50 > 0 ? show.p50 / showRef.p50 : 0,
                    target > 0 ? "<= 50 ms" : "-", target > 0 ? (show.p95 <= target ? "yes" : "NO") : "-");
        std::printf("FIGURE|popover show() to its own newest-clips answer applied, %d clips|p50 %.1f ms, p95 %.1f ms|query "
                    "of the newest clips p50 %.1f ms|%.2f|-|-\n",
                    count, answer.p50, answer.p95, showRef.p50, showRef.p50 > 0 ? answer.p50 / showRef.p50 : 0);

        if (keystrokes) {
            auto view = program.makeView();
            view->show();
            spinUntil([&] { return !view->isReloading(); });
            QLineEdit* field = view->searchField()->lineEdit();
            std::vector<double> keys;
            std::vector<double> keyQueries;
            for (const std::string& word : bench::VaultCorpus::selectiveQueries()) {
                for (char c : word) {
                    QElapsedTimer timer;
                    timer.start();
                    QTest::keyClick(field, c);
                    const double typed = elapsedMs(timer);
                    spinUntil([&] { return !view->isReloading(); });
                    const double answered = elapsedMs(timer);
                    view->repaint();
                    keys.push_back(elapsedMs(timer));
                    if (qEnvironmentVariableIsSet("TOVRA_BENCH_TRACE")) {
                        std::printf("key '%c': typed %.1f ms, answered %.1f ms, painted %.1f ms (%zu clips)\n", c, typed,
                                    answered, keys.back(), view->displayed().size());
                    }
                    keyQueries.push_back(queryMs(*program.controller, field->text().toStdString()));
                    if (qEnvironmentVariableIsSet("TOVRA_BENCH_TRACE")) {
                        std::printf("  the same query alone: %.1f ms\n", keyQueries.back());
                    }
                }
                view->setSearchText(QString());
                spinUntil([&] { return !view->isReloading(); });
            }
            const Stats key = stats(keys);
            const Stats keyRef = stats(keyQueries);
            std::printf("FIGURE|popover keystroke to an updated list, %d clips|p50 %.1f ms, p95 %.1f ms|query of the "
                        "same text p50 %.1f ms, p95 %.1f ms|%.2f|<= 30 ms|%s\n",
                        count, key.p50, key.p95, keyRef.p50, keyRef.p95, keyRef.p50 > 0 ? key.p50 / keyRef.p50 : 0,
                        key.p95 <= 30 ? "yes" : "NO");
        }
        measureCopies(program, count);
        program.controller->lock();
    }
    fs::remove_all(folder);
}

// The program's CPU for copies with the popover open, against the same copies with it closed.
void measureCopies(Program& program, int count) {
    constexpr int copies = 20;
    program.controller->toggleCapture();
    bench::copiesCpuMs(program, "to warm up", 5, [] { return true; });
    const double closed = bench::copiesCpuMs(program, "with the popover closed", copies, [] { return true; });
    auto view = program.makeView();
    view->show();
    spinUntil([&] { return !view->isReloading(); });
    const double open = bench::copiesCpuMs(program, "with the popover open", copies, [&] { return !view->isReloading(); });
    view->setSearchText(QStringLiteral("copied"));
    spinUntil([&] { return !view->isReloading(); });
    const double searched =
        bench::copiesCpuMs(program, "with the popover searching", copies, [&] { return !view->isReloading(); });
    program.controller->toggleCapture();
    const double ratio = closed > 0 ? open / closed : 0;
    std::printf("FIGURE|program CPU for %d copies with the popover open, %d clips|%.0f ms|the same copies with it closed "
                "%.0f ms|%.2f|-|-\n",
                copies, count, open, closed, ratio);
    std::printf("FIGURE|program CPU for %d copies with the popover open on a search, %d clips|%.0f ms|the same copies "
                "with it closed %.0f ms|%.2f|-|-\n",
                copies, count, searched, closed, closed > 0 ? searched / closed : 0);
}

// The popover's shows over a vault whose first listed clips are secret-bearing texts, beside the
// plain vault of the same size.
void measureOverSecrets(int count) {
    const fs::path plainFolder = benchFolder(std::to_string(count) + "-plain");
    const fs::path secretFolder = benchFolder(std::to_string(count) + "-secrets");
    std::printf("seeding %d clips, and again with secret-bearing texts…\n", count);
    std::fflush(stdout);
    bench::seedPlainVault(plainFolder, count);
    bench::seedSecretVault(secretFolder, count);
    // Both open at once, shown in turn: each show of one is measured beside one of the other.
    std::unique_ptr<Program> plainProgram = openProgram(plainFolder);
    std::unique_ptr<Program> secretProgram = openProgram(secretFolder);
    Shows plain, secrets;
    for (int i = 0; i < showsMeasured; ++i) {
        measureShow(*plainProgram, i >= showsWarming, plain);
        measureShow(*secretProgram, i >= showsWarming, secrets);
    }
    plainProgram->controller->lock();
    secretProgram->controller->lock();
    plainProgram.reset();
    secretProgram.reset();
    bench::printOverSecrets("popover show() to a populated list", count, secrets.populated, plain.populated);
    bench::printOverSecrets("popover show() to its own newest-clips answer applied", count, secrets.answered,
                            plain.answered);
    fs::remove_all(plainFolder);
    fs::remove_all(secretFolder);
}

// Secret-bearing texts copied one after another into a vault of `count` clips, each to its clip
// stored and the newest clips published again (which lists every one copied before it): the
// program's CPU time for the last hundred beside the first hundred.
void measureStores(int count) {
    constexpr int copies = bench::secretTexts;
    const fs::path folder = benchFolder(std::to_string(count) + "-stores");
    bench::seedVault(folder, count);
    {
        std::unique_ptr<Program> opened = openProgram(folder, true);
        Program& program = *opened;
        bench::VaultCorpus corpus(17);
        std::vector<double> cpu, wall;
        for (int i = 0; i < copies; ++i) {
            const std::string text = corpus.secretText(bench::secretTextBytes);
            const int saved = program.toasts.saved;
            QElapsedTimer timer;
            timer.start();
            const double before = bench::processCpuMs();
            program.pasteboard.copyFromOtherApplication({{{std::string(PasteAction::plainTextType), Bytes(text.begin(), text.end())}}});
            // Announced once stored and published; woken by events only, so that the CPU time
            // is the program's and not a polling timer's.
            if (!spinUntil([&] { return program.toasts.saved > saved; }, 60000, true)) {
                std::fprintf(stderr, "popover bench: copy %d was not stored\n", i);
                std::exit(1);
            }
            cpu.push_back(bench::processCpuMs() - before);
            wall.push_back(elapsedMs(timer));
            if (qEnvironmentVariableIsSet("TOVRA_BENCH_TRACE"))
                std::printf("copy %d: %.1f ms CPU, %.1f ms to announced\n", i, cpu.back(), wall.back());
        }
        program.controller->lock();
        // Per copy, the median: the sweep that runs once a minute and the release of idle memory
        // fall into one copy or another, and a sum would count them where they fell.
        const auto part = [&](const std::vector<double>& values, int from) {
            return std::vector<double>(values.begin() + from, values.begin() + from + 100);
        };
        const auto total = [](const std::vector<double>& values) {
            double sum = 0;
            for (double value : values) sum += value;
            return sum;
        };
        const Stats first = stats(part(cpu, 0)), last = stats(part(cpu, copies - 100));
        const double ratio = first.p50 > 0 ? last.p50 / first.p50 : 0;
        std::printf("FIGURE|storing %d secret-bearing %zu KB texts one copy after another into %d clips, program CPU per copy "
                    "of the last 100|p50 %.1f ms (in all %.0f ms CPU, %.1f s from copy to announced)|the first 100: p50 %.1f "
                    "ms (%.0f ms, %.1f s)|%.2f|<= 1.2x|%s\n",
                    copies, bench::secretTextBytes / 1024, count, last.p50, total(part(cpu, copies - 100)),
                    total(part(wall, copies - 100)) / 1000, first.p50, total(part(cpu, 0)), total(part(wall, 0)) / 1000,
                    ratio, ratio <= 1.2 ? "yes" : "NO");
    }
    fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tovra::Theme::applyTo(app);
    const bool quick = qEnvironmentVariableIsSet("TOVRA_BENCH_QUICK");
    // TOVRA_BENCH_ONLY=secrets measures only the figures over secret-bearing texts, =stores only
    // their copies.
    const QByteArray only = qgetenv("TOVRA_BENCH_ONLY");
    if (only != "secrets" && only != "stores") {
        measure(10000, true);
        if (!quick) measure(100000, false);
    }
    if (only != "stores") {
        for (int count : bench::secretVaultSizes()) measureOverSecrets(count);
    }
    const int storeClips = qEnvironmentVariableIntValue("TOVRA_BENCH_STORE_CLIPS");
    measureStores(storeClips > 0 ? storeClips : bench::secretVaultSizes().front());
    bench::printLoadAverage();
    std::printf("NOTE|popover: offscreen platform, rows with the shared clip thumbnails; show() builds the popover "
                "and paints it once it lists clips (at once from the controller's published newest clips), then waits "
                "for its own newest-clips query (at most 1,000 clips) and paints again; keystrokes type the vault corpus's selective words letter "
                "by letter, each waiting for its full-text answer and the repaint\n");
    return 0;
}
