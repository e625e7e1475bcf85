// A lock and an unlock while a 40 MiB copy captured before the lock is still being stored
// (its payload file, then its full-text row, inside the store's write transaction, which
// holds the database file's write lock for a second or more). The figure is the longest time
// the main thread went without turning its event loop (a 1 ms timer measures the gaps) from
// the lock until the unlock has finished and the store's clip is listed; the floor is the
// same for a lock and an unlock with nothing being stored, measured in the same run.
#include <QGuiApplication>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchController.h"
#include "bench/support/UiBench.h"
#include "vault/BlobFileWriter.h"

namespace {

using namespace tovra;
namespace fs = std::filesystem;
using bench::spinUntil;

constexpr double targetMs = 50;
constexpr int runs = 5;

// The vault's own writer, telling when a payload file starts being written.
class ObservedBlobWriter final : public BlobFileWriter {
public:
    void write(const fs::path& destination, const Bytes& contents) override {
        ++started;
        AtomicBlobFileWriter().write(destination, contents);
    }
    std::atomic<int> started{0};
};

// The longest gap between turns of the main thread's event loop from `action` until `done`.
double longestStall(const std::function<void()>& action, const std::function<bool()>& done) {
    bench::Heartbeat heartbeat;
    bool acted = false;
    heartbeat.start();
    QTimer::singleShot(0, [&] {
        action();
        acted = true;
    });
    const bool finished = spinUntil([&] { return acted && done(); }, 120000);
    spinUntil([] { return false; }, 20);  // one more tick closes the last gap
    heartbeat.stop();
    return finished ? heartbeat.longest().ms : -1;
}

std::string fortyMebibytes(int run) {
    std::string text = "Copy " + std::to_string(run) + " of a very large log\n";
    text.reserve((40u << 20) + 200);
    for (int line = 0; text.size() < (40u << 20); ++line) {
        text += "2024-05-01T10:00:" + std::to_string(line % 60) + " worker " + std::to_string(line % 97) +
                " handled request " + std::to_string(line) + " in " + std::to_string(line % 13) + " ms\n";
    }
    return text;
}

int run() {
    const fs::path folder = fs::temp_directory_path() / ("tovra-unlock-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "vault" / "tmp");
    auto writer = std::make_shared<ObservedBlobWriter>();
    auto controller = std::make_unique<bench::BenchController>(folder / "vault", folder / "Tovra.conf", writer);
    ClipboardController& c = *controller->controller;
    if (!controller->unlock()) return 1;

    // Unlocked again and the newest clips hold one of at least `bytes` (the store committed).
    const auto unlockedWith = [&](std::int64_t bytes) {
        if (!c.isUnlocked() || c.isUnlocking()) return false;
        for (const Clip& clip : c.recentClips())
            if (clip.byteSize >= bytes) return true;
        return false;
    };
    std::vector<double> withStore, floor;
    for (int i = 0; i < runs; ++i) {
        const std::string text = fortyMebibytes(i);
        const int before = writer->started;
        controller->pasteboard.copyTextFromOtherApplication(text);
        if (!spinUntil([&] { return writer->started > before; }, 120000)) {
            std::fprintf(stderr, "the 40 MiB copy was never stored\n");
            return 1;
        }
        QFuture<void> refreshing;
        auto refreshUntilListed = [&] {
            // The store of the vault before the lock reports nothing; a refresh lists its clip.
            if (unlockedWith(static_cast<std::int64_t>(text.size()))) return true;
            if (c.isUnlocked() && !c.isUnlocking() && (refreshing.isCanceled() || refreshing.isFinished())) {
                refreshing = c.refresh();
            }
            return false;
        };
        const double stall = longestStall(
            [&] {
                c.lock();
                c.unlockAndStart();
            },
            refreshUntilListed);
        if (stall < 0) {
            std::fprintf(stderr, "the unlock or the store never finished: %s\n", c.status().toUtf8().constData());
            return 1;
        }
        withStore.push_back(stall);

        floor.push_back(longestStall(
            [&] {
                c.lock();
                c.unlockAndStart();
            },
            [&] { return unlockedWith(0); }));
        std::printf("run %d: longest stall %.1f ms with the store writing, %.1f ms without\n", i + 1, withStore.back(),
                    floor.back());
    }
    const double worst = *std::max_element(withStore.begin(), withStore.end());
    const double worstFloor = *std::max_element(floor.begin(), floor.end());
    std::printf("FIGURE|unlock while a 40 MiB store writes: longest main-thread stall (worst of %d)|%.1f ms (p50 %.1f ms)|"
                "unlock with no store %.1f ms|%.2f|<= %.0f ms|%s\n",
                runs, worst, bench::percentile(withStore, 0.5), worstFloor, worstFloor > 0 ? worst / worstFloor : 0,
                targetMs, worst <= targetMs ? "yes" : "NO");
    bench::printLoadAverage();
    controller.reset();
    fs::remove_all(folder);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return run();
}
