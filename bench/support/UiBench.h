#pragma once
// What the surfaces' benchmarks share: a vault seeded as a first run creates it, the
// program's own event loop run until a condition holds, and percentiles of timings.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/vault/VaultCorpus.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "platform/UnavailableSecureEnclave.h"
#include "ui/chrome/MainThreadHeartbeat.h"
#include "vault/Vault.h"

namespace tovra::bench {

struct Stats {
    double p50 = 0;
    double p95 = 0;
    double worst = 0;
};

inline Stats stats(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * (ms.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.95), ms.back()};
}

// The `p` quantile (0 to 1) of `values`, the lower neighbour when it falls between two.
inline double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// Prints how busy the machine was at the end of a run: other work on it moves every figure.
inline void printLoadAverage() {
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        char text[128] = {};
        if (std::fgets(text, sizeof text, load)) std::printf("load average at the end of the run: %s", text);
        std::fclose(load);
    }
}

inline double elapsedMs(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// The main thread's stalls (see MainThreadHeartbeat).
using Heartbeat = MainThreadHeartbeat;

// The vault sizes a panel's benchmark measures: 10,000 and 100,000 clips, or 2,000 and
// 10,000 with TOVRA_BENCH_QUICK set.
inline std::vector<int> vaultSizes() {
    if (!qEnvironmentVariableIsEmpty("TOVRA_BENCH_QUICK")) return {2000, 10000};
    return {10000, 100000};
}

// The whole main of a benchmark measured at every vault size: an offscreen `Application`,
// then `run(clips)` per size; stops with the first non-zero answer.
template <typename Application, typename Run>
int runAtEveryVaultSize(int argc, char** argv, Run run) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    for (int clips : vaultSizes())
        if (const int failed = run(clips); failed != 0) return failed;
    return 0;
}

// Runs the event loop until `done` holds (the program's own loop, not a nested one). The
// thread sleeps while no event is due, so its CPU time counts the work done on it and not
// the wait; a precise 1 ms timer wakes it to look at `done` again, for conditions that
// another thread satisfies without posting anything (a future finished on a pool).
// `eventDriven`: `done` turns true only through an event handled on this thread (a signal
// of a widget or of a controller answer), so no timer wakes the thread at all and its CPU
// time is the work alone.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000, bool eventDriven = false) {
    QElapsedTimer clock;
    clock.start();
    if (done()) return true;
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(eventDriven ? timeoutMs : 1);
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A vault as a first run creates it, filled with `count` clips of the vault benchmark's corpus.
// For quick trials TOVRA_BENCH_SEEDED names a folder whose subfolder "<count>" holds such a
// vault already (made by tovra_seed_vault): it is copied instead of generated.
inline void seedVault(const std::filesystem::path& folder, int count) {
    if (const QByteArray seeded = qgetenv("TOVRA_BENCH_SEEDED"); !seeded.isEmpty()) {
        const std::filesystem::path made = std::filesystem::path(seeded.toStdString()) / std::to_string(count);
        if (std::filesystem::exists(made / "vault.sqlite")) {
            std::filesystem::create_directories(folder);
            std::filesystem::copy(made, folder, std::filesystem::copy_options::recursive |
                                                    std::filesystem::copy_options::overwrite_existing);
            return;
        }
    }
    VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                         std::make_shared<FileSecretStore>(folder / "keys"));
    SymmetricKey key = keys.firstRunCreateVault(false).get();
    Vault vault(folder, std::move(key));
    VaultCorpus(7).fill(vault, count);
    vault.dbPool()->writeWithoutTransaction([](Connection& db) { db.execute("PRAGMA wal_checkpoint(TRUNCATE)"); });
}

}  // namespace tovra::bench
