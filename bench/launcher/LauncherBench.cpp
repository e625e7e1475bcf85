// Launcher figures at 10,000 and 100,000 clips:
//  - show(): from the call to a painted panel showing the newest clips;
//  - keystroke: from one typed character to the painted list of its answer;
//  - reference: the controller's bare search for the same text (the floor a keystroke waits on);
//  - the main thread's CPU time per keystroke (load on other threads does not count);
//  - show() and keystrokes over a vault whose first 300 listed clips are secret-bearing texts of
//    62 KB, beside the same vault with short plain texts of the same words in their place, at
//    20,000 and 100,000 clips.
// Offscreen; the vault is filled by the vault benchmark's generator under a software key.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/support/BenchController.h"
#include "bench/support/UiBench.h"
#include "controller/ClipboardController.h"
#include "controller/ConsoleToastCenter.h"
#include "controller/QtScheduler.h"
#include "controller/QuickLookCenter.h"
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
#include "ui/launcher/LauncherClipViews.h"
#include "ui/launcher/LauncherText.h"
#include "ui/launcher/QuickPasteController.h"

namespace tovra {
namespace {

// CPU time the calling thread has used, in milliseconds.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}


// What one launcher's measurements gave: show() to a painted list and its reference, one
// character typed to the painted answer, the same searches bare through the controller, the
// main thread's CPU per keystroke and what labelling every row cost.
struct Samples {
    std::vector<double> shows, bareShows, keys, bare, keyCpu, headerPass;
};

// The launcher over the program on a vault folder (seeded), measured one show or keystroke at a
// time.
class LauncherRun {
public:
    explicit LauncherRun(const std::filesystem::path& folder)
        : program_(folder, dir_.filePath("Tovra.conf").toStdString()) {}

    bool open() {
        if (!program_.unlock()) return false;
        preferences_.setReduceMotion(true);  // measure the work, not the fade
        views_ = std::make_unique<LauncherClipViews>(*program_.controller, program_.settings, preferences_, windowSystem_,
                                                     nullptr, dir_.filePath("thumbnails"));
        launcher_ = std::make_unique<QuickPasteController>(LauncherServices{views_->context(), {}});
        return true;
    }

    // show() to a painted list; the reference is the controller's bare read of the newest clips.
    bool show(Samples& out) {
        QElapsedTimer bareTimer;
        bareTimer.start();
        auto newest = program_.controller->query(std::string(), std::nullopt);
        if (!bench::spinUntil([&] { return newest.isFinished(); })) return false;
        out.bareShows.push_back(static_cast<double>(bareTimer.nsecsElapsed()) / 1e6);

        QElapsedTimer timer;
        timer.start();
        launcher_->show();
        if (!bench::spinUntil([&] { return !launcher_->view()->state().results().empty(); })) return false;
        launcher_->view()->repaint();
        out.shows.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        launcher_->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }

    // Shown for typing, with the newest clips listed.
    void showForTyping() {
        launcher_->show();
        bench::spinUntil([&] { return !launcher_->view()->state().results().empty(); });
    }

    // `text` typed into the search field to the painted answer; the same search bare through
    // the controller after it.
    bool type(const QString& text, Samples& out) {
        QLineEdit& field = launcher_->view()->searchField();
        QuickPasteState& state = launcher_->view()->state();
        bool landed = false;
        auto connection = QObject::connect(&state, &QuickPasteState::listChanged, [&] { landed = true; });
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        field.setText(text);
        // The answer lands through an event: the thread sleeps until then, so its CPU time is
        // the work of the keystroke, not the wait.
        if (!bench::spinUntil([&] { return landed; }, 60000, true)) return false;
        launcher_->view()->repaint();
        out.keys.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        out.keyCpu.push_back(threadCpuMs() - cpuBefore);
        QObject::disconnect(connection);
        // What formatting every row's header label cost per answer (the list's former way).
        QElapsedTimer headers;
        headers.start();
        LauncherText::sectionHeaders(state.results(), std::chrono::system_clock::now(), Calendar::current());
        out.headerPass.push_back(static_cast<double>(headers.nsecsElapsed()) / 1e6);

        QElapsedTimer bareTimer;
        bareTimer.start();
        auto answer = program_.controller->query(text.toStdString(), std::nullopt);
        if (!bench::spinUntil([&] { return answer.isFinished(); })) return false;
        out.bare.push_back(static_cast<double>(bareTimer.nsecsElapsed()) / 1e6);
        return true;
    }

    void clearSearch() {
        launcher_->view()->searchField().setText(QString());
        bench::spinUntil([&] { return launcher_->view()->state().results().size() > 0; });
    }

    void hide() { launcher_->hide(); }

private:
    QTemporaryDir dir_;
    bench::BenchController program_;
    FakeAccessibilityPreferences preferences_;
    FakeWindowSystem windowSystem_{false};
    std::unique_ptr<LauncherClipViews> views_;
    std::unique_ptr<QuickPasteController> launcher_;
};

// The launcher over the vault in `folder` (seeded): 15 shows, then the corpus's queries typed
// `rounds` times, one character at a time. Adds to `out`.
bool measure(const std::filesystem::path& folder, int rounds, Samples& out) {
    LauncherRun run(folder);
    if (!run.open()) return false;
    for (int i = 0; i < 15; ++i)
        if (!run.show(out)) return false;
    run.showForTyping();
    std::vector<std::string> queries = bench::VaultCorpus::broadQueries();
    for (const auto& q : bench::VaultCorpus::selectiveQueries()) queries.push_back(q);
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& query : queries) {
            for (std::size_t n = 1; n <= query.size(); ++n)
                if (!run.type(QString::fromStdString(query.substr(0, n)), out)) return false;
            run.clearSearch();
        }
    }
    run.hide();
    return true;
}

int run(int clips) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    bench::seedVault(folder / "data", clips);
    Samples s;
    if (!measure(folder / "data", clips > 10000 ? 1 : 3, s)) return 1;

    const double showP50 = bench::percentile(s.shows, 0.5), showP95 = bench::percentile(s.shows, 0.95);
    const double keyP50 = bench::percentile(s.keys, 0.5), keyP95 = bench::percentile(s.keys, 0.95);
    const double bareP50 = bench::percentile(s.bare, 0.5), bareP95 = bench::percentile(s.bare, 0.95);
    const bool small = clips <= 10000;
    const double bareShowP50 = bench::percentile(s.bareShows, 0.5), bareShowP95 = bench::percentile(s.bareShows, 0.95);
    std::printf("FIGURE|launcher show() to painted list, %d clips|p50 %.2f ms, p95 %.2f ms|bare newest-clips read p50 %.2f ms, "
                "p95 %.2f ms|%.2f|%s|%s\n",
                clips, showP50, showP95, bareShowP50, bareShowP95, showP50 / bareShowP50, small ? "<= 100 ms" : "-",
                small ? (showP95 <= 100 ? "yes" : "NO") : "-");
    const double ratio = keyP50 / bareP50;
    std::printf("FIGURE|launcher keystroke to painted list, %d clips|p50 %.2f ms, p95 %.2f ms|bare search p50 %.2f ms, p95 "
                "%.2f ms|%.2f|%s|%s\n",
                clips, keyP50, keyP95, bareP50, bareP95, ratio, small ? "<= 30 ms" : "<= 1.5x",
                small ? (keyP95 <= 30 ? "yes" : "NO") : (ratio <= 1.5 ? "yes" : "NO"));
    std::printf("FIGURE|launcher main-thread CPU per keystroke, %d clips|p50 %.2f ms, p95 %.2f ms|labelling every row "
                "(former header pass) p50 %.2f ms, p95 %.2f ms|%.2f|-|-\n",
                clips, bench::percentile(s.keyCpu, 0.5), bench::percentile(s.keyCpu, 0.95),
                bench::percentile(s.headerPass, 0.5), bench::percentile(s.headerPass, 0.95),
                bench::percentile(s.keyCpu, 0.5) / bench::percentile(s.headerPass, 0.5));
    std::fflush(stdout);
    return 0;
}

// The same launcher over the vault whose first listed clips are secret-bearing texts, beside
// one over the plain vault of the same size. One launcher at a time (a second one would take
// the focus from the first, which closes it), in the order plain, secrets, secrets, plain: the
// machine's drift and what a first program leaves to a second fall on both alike.
int runOverSecrets(int clips) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    bench::seedPlainVault(folder / "plain", clips);
    bench::seedSecretVault(folder / "secrets", clips);
    Samples plain, secrets;
    for (Samples* samples : {&plain, &secrets, &secrets, &plain})
        if (!measure(folder / (samples == &plain ? "plain" : "secrets"), 1, *samples)) return 1;
    bench::printOverSecrets("launcher show() to painted list", clips, secrets.shows, plain.shows);
    // What it shows at once is the newest clips as the controller publishes them: read like this
    // after every store, edit and sweep.
    bench::printOverSecrets("launcher newest clips read (its list as every refresh reads it)", clips, secrets.bareShows,
                            plain.bareShows);
    bench::printOverSecrets("launcher keystroke to painted list", clips, secrets.keys, plain.keys);
    std::fflush(stdout);
    return 0;
}

}  // namespace
}  // namespace tovra

int main(int argc, char** argv) {
    return tovra::bench::runAtEveryVaultSize<QApplication>(argc, argv, tovra::run, tovra::runOverSecrets);
}
