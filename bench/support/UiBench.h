#pragma once
// What the surfaces' benchmarks share: a vault seeded as a first run creates it, the
// program's own event loop run until a condition holds, and percentiles of timings.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "bench/vault/VaultCorpus.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "platform/UnavailableSecureEnclave.h"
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

inline double elapsedMs(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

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

// Runs the event loop until `done` holds (the program's own loop, not a nested one).
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A vault as a first run creates it, filled with `count` clips of the vault benchmark's corpus.
inline void seedVault(const std::filesystem::path& folder, int count) {
    VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                         std::make_shared<FileSecretStore>(folder / "keys"));
    SymmetricKey key = keys.firstRunCreateVault(false).get();
    Vault vault(folder, std::move(key));
    VaultCorpus(7).fill(vault, count);
    vault.dbPool()->writeWithoutTransaction([](Connection& db) { db.execute("PRAGMA wal_checkpoint(TRUNCATE)"); });
}

}  // namespace tovra::bench
