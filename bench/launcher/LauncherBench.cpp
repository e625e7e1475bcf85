// Launcher figures at 10,000 and 100,000 clips:
//  - show(): from the call to a painted panel showing the newest clips;
//  - keystroke: from one typed character to the painted list of its answer;
//  - reference: the controller's bare search for the same text (the floor a keystroke waits on);
//  - the main thread's CPU time per keystroke (load on other threads does not count).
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


int run(int clips) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    bench::seedVault(folder / "data", clips);
    bench::BenchController program(folder / "data", folder / "Tovra.conf");
    if (!program.unlock()) return 1;
    ClipboardController& controller = *program.controller;
    Settings& settings = program.settings;
    FakeAccessibilityPreferences preferences;
    preferences.setReduceMotion(true);  // measure the work, not the fade
    FakeWindowSystem windowSystem(false);
    LauncherClipViews views(controller, settings, preferences, windowSystem, nullptr, dir.filePath("thumbnails"));
    QuickPasteController launcher(LauncherServices{views.context(), {}});

    // show() to a painted list; the reference is the controller's bare read of the newest clips.
    std::vector<double> shows, bareShows;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer bareTimer;
        bareTimer.start();
        auto newest = controller.query(std::string(), std::nullopt);
        if (!bench::spinUntil([&] { return newest.isFinished(); })) return 1;
        bareShows.push_back(static_cast<double>(bareTimer.nsecsElapsed()) / 1e6);

        QElapsedTimer timer;
        timer.start();
        launcher.show();
        if (!bench::spinUntil([&] { return !launcher.view()->state().results().empty(); })) return 1;
        launcher.view()->repaint();
        shows.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        launcher.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One character typed to the painted answer; the same searches bare through the controller.
    std::vector<double> keys, bare, keyCpu, headerPass;
    launcher.show();
    bench::spinUntil([&] { return !launcher.view()->state().results().empty(); });
    QLineEdit& field = launcher.view()->searchField();
    QuickPasteState& state = launcher.view()->state();
    std::vector<std::string> queries = bench::VaultCorpus::broadQueries();
    for (const auto& q : bench::VaultCorpus::selectiveQueries()) queries.push_back(q);
    for (int round = 0; round < (clips > 10000 ? 1 : 3); ++round) {
        for (const std::string& query : queries) {
            for (std::size_t n = 1; n <= query.size(); ++n) {
                const QString text = QString::fromStdString(query.substr(0, n));
                bool landed = false;
                auto connection = QObject::connect(&state, &QuickPasteState::listChanged, [&] { landed = true; });
                QElapsedTimer timer;
                timer.start();
                const double cpuBefore = threadCpuMs();
                field.setText(text);
                // The answer lands through an event: the thread sleeps until then, so its CPU
                // time is the work of the keystroke, not the wait.
                if (!bench::spinUntil([&] { return landed; }, 60000, true)) return 1;
                launcher.view()->repaint();
                keys.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
                keyCpu.push_back(threadCpuMs() - cpuBefore);
                QObject::disconnect(connection);
                // What formatting every row's header label cost per answer (the list's former way).
                QElapsedTimer headers;
                headers.start();
                LauncherText::sectionHeaders(state.results(), std::chrono::system_clock::now(), Calendar::current());
                headerPass.push_back(static_cast<double>(headers.nsecsElapsed()) / 1e6);

                QElapsedTimer bareTimer;
                bareTimer.start();
                auto answer = controller.query(text.toStdString(), std::nullopt);
                if (!bench::spinUntil([&] { return answer.isFinished(); })) return 1;
                bare.push_back(static_cast<double>(bareTimer.nsecsElapsed()) / 1e6);
            }
            field.setText(QString());
            bench::spinUntil([&] { return state.results().size() > 0; });
        }
    }
    launcher.hide();

    const double showP50 = bench::percentile(shows, 0.5), showP95 = bench::percentile(shows, 0.95);
    const double keyP50 = bench::percentile(keys, 0.5), keyP95 = bench::percentile(keys, 0.95);
    const double bareP50 = bench::percentile(bare, 0.5), bareP95 = bench::percentile(bare, 0.95);
    const bool small = clips <= 10000;
    const double bareShowP50 = bench::percentile(bareShows, 0.5), bareShowP95 = bench::percentile(bareShows, 0.95);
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
                clips, bench::percentile(keyCpu, 0.5), bench::percentile(keyCpu, 0.95), bench::percentile(headerPass, 0.5),
                bench::percentile(headerPass, 0.95), bench::percentile(keyCpu, 0.5) / bench::percentile(headerPass, 0.5));
    std::fflush(stdout);
    return 0;
}

}  // namespace
}  // namespace tovra

int main(int argc, char** argv) {
    return tovra::bench::runAtEveryVaultSize<QApplication>(argc, argv, tovra::run);
}
