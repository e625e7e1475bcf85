// The popover's two user-facing latencies, on the offscreen platform:
//  - show(): from building and showing the popover to its list populated and painted;
//  - a keystroke in its search field to the list updated and painted.
// Each over a vault of realistic clips (the vault benchmark's corpus) opened by the real
// controller on platform fakes. The reference is the controller's own query for the same
// text, measured in the same run: what the popover adds is the ratio.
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

void measure(int count, bool keystrokes) {
    const fs::path folder = fs::temp_directory_path() / ("tovra-popover-bench-" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(count));
    fs::remove_all(folder);
    fs::create_directories(folder / "tmp");
    std::printf("seeding %d clips…\n", count);
    std::fflush(stdout);
    bench::seedVault(folder, count);
    {
        Program program(folder);
        QFuture<void> unlock = program.controller->unlockAndStart(std::nullopt);
        if (!spinUntil([&] { return unlock.isFinished(); }) || !program.controller->isUnlocked()) {
            std::fprintf(stderr, "popover bench: the vault did not open: %s\n",
                         program.controller->status().toStdString().c_str());
            std::exit(1);
        }
        program.controller->toggleCapture();  // nothing captures behind the measurements

        // show() to a populated, painted popover, and on to the controller's answer applied.
        std::vector<double> shows;
        std::vector<double> answers;
        std::vector<double> shownQueries;
        for (int i = 0; i < 25; ++i) {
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
                std::printf("show: built %.1f ms, shown %.1f ms, populated and painted %.1f ms, answer painted %.1f ms\n",
                            built, shown, populated, answered);
            }
            if (i >= 3) {  // the first few warm caches and fonts
                shows.push_back(populated);
                answers.push_back(answered);
            }
            view.reset();
            QCoreApplication::processEvents();
            if (i >= 3) shownQueries.push_back(queryMs(*program.controller, ""));
        }
        const Stats show = stats(shows);
        const Stats answer = stats(answers);
        const Stats showRef = stats(shownQueries);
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
        program.controller->lock();
    }
    fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tovra::Theme::applyTo(app);
    const bool quick = qEnvironmentVariableIsSet("TOVRA_BENCH_QUICK");
    measure(10000, true);
    if (!quick) measure(100000, false);
    bench::printLoadAverage();
    std::printf("NOTE|popover: offscreen platform, rows with the shared clip thumbnails; show() builds the popover "
                "and paints it once it lists clips (at once from the controller's published newest clips), then waits "
                "for its own newest-clips query (at most 1,000 clips) and paints again; keystrokes type the vault corpus's selective words letter "
                "by letter, each waiting for its full-text answer and the repaint\n");
    return 0;
}
