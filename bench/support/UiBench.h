#pragma once
// What the surfaces' benchmarks share: a vault seeded as a first run creates it, the
// program's own event loop run until a condition holds, and percentiles of timings.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/vault/VaultCorpus.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "core/AllocatorTuning.h"
#include "crypto/VaultKeyManager.h"
#include "database/DatabaseLibraryTuning.h"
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

// User and system CPU time of every thread of the program so far.
inline double processCpuMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

// The main thread's stalls (see MainThreadHeartbeat).
using Heartbeat = MainThreadHeartbeat;

// The vault sizes a panel's benchmark measures: 10,000 and 100,000 clips, or 2,000 and
// 10,000 with TOVRA_BENCH_QUICK set.
inline std::vector<int> vaultSizes() {
    if (!qEnvironmentVariableIsEmpty("TOVRA_BENCH_QUICK")) return {2000, 10000};
    return {10000, 100000};
}

// The surfaces' figures over clips that held secrets: a vault of seedVault's whose first 300
// listed clips are secret-bearing texts of 62 KB, beside the same vault with short plain texts
// of the same words in their place, at 20,000 and 100,000 clips (20,000 alone with
// TOVRA_BENCH_QUICK set).
inline constexpr int secretTexts = 300;
inline constexpr std::size_t secretTextBytes = 62 * 1024;
// The short texts in their place in the plain vault.
inline constexpr std::size_t plainTextBytes = 300;
inline std::vector<int> secretVaultSizes() {
    if (!qEnvironmentVariableIsEmpty("TOVRA_BENCH_QUICK")) return {20000};
    return {20000, 100000};
}

// One figure of a surface over the vault with secret-bearing texts beside the plain vault (the
// p50 and p95 of each), against 1.2x the plain vault's p50.
inline void printOverSecrets(const std::string& what, int clips, const std::vector<double>& over,
                             const std::vector<double>& without) {
    const Stats with = stats(over), reference = stats(without);
    const double ratio = reference.p50 > 0 ? with.p50 / reference.p50 : 0;
    std::printf("FIGURE|%s, %d clips, the first %d listed secret-bearing %zu KB texts|p50 %.2f ms, p95 %.2f ms|plain vault "
                "p50 %.2f ms, p95 %.2f ms|%.2f|<= 1.2x|%s\n",
                what.c_str(), clips, secretTexts, secretTextBytes / 1024, with.p50, with.p95, reference.p50, reference.p95,
                ratio, ratio <= 1.2 ? "yes" : "NO");
}

// The allocator and the database library set up as the program sets them up, at the start of
// a benchmark that measures what the program does (its readers on several threads meet there).
inline void tuneLibrariesAsTheProgram() {
    tuneAllocator();
    tuneDatabaseLibrary();
}

// The whole main of a benchmark measured at every vault size: the libraries set up as the
// program sets them up, an offscreen `Application`, then `run(clips)` per size, then `overSecrets(clips)` per size of secretVaultSizes() (when
// given); stops with the first non-zero answer. TOVRA_BENCH_ONLY=secrets runs only the latter.
template <typename Application, typename Run, typename OverSecrets = std::nullptr_t>
int runAtEveryVaultSize(int argc, char** argv, Run run, OverSecrets overSecrets = nullptr) {
    tuneLibrariesAsTheProgram();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const bool onlySecrets = qgetenv("TOVRA_BENCH_ONLY") == "secrets";
    for (int clips : onlySecrets ? std::vector<int>{} : vaultSizes())
        if (const int failed = run(clips); failed != 0) return failed;
    if constexpr (!std::is_same_v<OverSecrets, std::nullptr_t>) {
        for (int clips : secretVaultSizes())
            if (const int failed = overSecrets(clips); failed != 0) return failed;
    }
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
// A size generated once in a run is copied for its later uses (a program that measures the
// same size twice). For quick trials TOVRA_BENCH_SEEDED names a folder whose subfolder
// "<count>" holds such a vault already (made by tovra_seed_vault): it is copied instead of
// generated.
inline void seedVault(const std::filesystem::path& folder, int count) {
    namespace fs = std::filesystem;
    const auto copyTo = [&](const fs::path& made) {
        fs::create_directories(folder);
        fs::copy(made, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    };
    if (const QByteArray seeded = qgetenv("TOVRA_BENCH_SEEDED"); !seeded.isEmpty()) {
        const fs::path made = fs::path(seeded.toStdString()) / std::to_string(count);
        if (fs::exists(made / "vault.sqlite")) {
            copyTo(made);
            return;
        }
    }
    // The vaults generated in this run, removed when it ends.
    static struct Generated {
        fs::path root = fs::temp_directory_path() / ("tovra-bench-seeds-" + std::to_string(QCoreApplication::applicationPid()));
        ~Generated() {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
    } generated;
    const fs::path made = generated.root / std::to_string(count);
    if (!fs::exists(made / "vault.sqlite")) {
        fs::remove_all(made);
        VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                             std::make_shared<FileSecretStore>(made / "keys"));
        SymmetricKey key = keys.firstRunCreateVault(false).get();
        Vault vault(made, std::move(key));
        VaultCorpus(7).fill(vault, count);
        vault.dbPool()->writeWithoutTransaction([](Connection& db) { db.execute("PRAGMA wal_checkpoint(TRUNCATE)"); });
    }
    copyTo(made);
}

// The vault of seedVault(folder, count) whose first `secretTexts` clips as its lists show them
// (pinned ones first, then the newest) are replaced by texts of `bytes` that `corpus` makes
// (`text`), each in the place of the clip it replaces (capture time, pin): every list shows
// them where it showed those, and every search of the corpus's query words finds them.
inline void seedReplacedVault(const std::filesystem::path& folder, int count,
                              const std::function<std::string(VaultCorpus&)>& text) {
    seedVault(folder, count);
    VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                         std::make_shared<FileSecretStore>(folder / "keys"));
    Vault vault(folder, keys.unlock("replaced texts").get());
    VaultCorpus corpus(13);
    for (const Clip& clip : vault.recent(ClipFilters::none, secretTexts)) {
        vault.deleteClip(clip.id);
        const std::string made = text(corpus);
        const std::int64_t id = vault.insert(
            ClipDraft(ClipKind::text,
                      {Representation("public.utf8-plain-text", Payload::classify(Bytes(made.begin(), made.end())), 0)},
                      clip.sourceBundleID, clip.sourceAppName, clip.capturedAt, false),
            true, std::nullopt);
        if (clip.pinned) vault.setPinned(id, true);
    }
    vault.dbPool()->writeWithoutTransaction([](Connection& db) { db.execute("PRAGMA wal_checkpoint(TRUNCATE)"); });
}

// Those texts secret-bearing, of `secretTextBytes` (VaultCorpus::secretText).
inline void seedSecretVault(const std::filesystem::path& folder, int count) {
    seedReplacedVault(folder, count, [](VaultCorpus& corpus) { return corpus.secretText(secretTextBytes); });
}

// The plain vault the secret one is measured against: the same clips in the same places, those
// texts short and with no secret (VaultCorpus::queriedText), so that every list and search of
// either holds as many clips and only what those clips hold differs.
inline void seedPlainVault(const std::filesystem::path& folder, int count) {
    seedReplacedVault(folder, count, [](VaultCorpus& corpus) { return corpus.queriedText(plainTextBytes); });
}

}  // namespace tovra::bench
