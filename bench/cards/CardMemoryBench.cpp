// Resident memory while the library grid is browsed through 5,000 cards with pictures (the
// offscreen platform, the software renderer): measured once the first screen of cards shows
// its pictures, then the grid goes down one screen at a time to the end, each screen left
// only when its pictures have arrived, and back to the top; the figure is how far resident
// memory stands from where it started once the first screen shows again and the card caches
// have settled. The peak is stated beside it.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/ClipViewServices.h"
#include "bench/support/BenchController.h"
#include "bench/support/LibraryBenchProgram.h"
#include "bench/support/UiBench.h"
#include "core/ClipDraft.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "platform/UnavailableSecureEnclave.h"
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeWindowSystem.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/library/LibraryCardGrid.h"
#include "ui/library/LibraryWindowController.h"
#include "vault/Vault.h"

namespace {

using namespace tovra;
namespace fs = std::filesystem;

constexpr int cards = 5000;
constexpr double targetMB = 30;

// Resident and peak resident memory of this process, in MB.
struct Resident {
    double rss = 0;
    double peak = 0;
};
Resident resident() {
    Resident r;
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        double kb = 0;
        if (key == "VmRSS:" && status >> kb) r.rss = kb / 1024;
        if (key == "VmHWM:" && status >> kb) r.peak = kb / 1024;
    }
    return r;
}

// Screenshot-sized pictures, a few dozen distinct ones.
Bytes picture(int seed) {
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor::fromHsv(seed * 37 % 360, 120, 200));
    for (int i = 0; i < 40; ++i) {
        painter.fillRect(QRect((i * 97 + seed * 13) % 1500, (i * 53 + seed * 29) % 900, 120, 80),
                         QColor::fromHsv((seed * 11 + i * 23) % 360, 200, 120 + i % 100));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(bytes.begin(), bytes.end());
}

void seedPictures(const fs::path& folder) {
    VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                         std::make_shared<FileSecretStore>(folder / "keys"));
    Vault vault(folder, keys.firstRunCreateVault(false).get());
    std::vector<Bytes> pictures;
    for (int i = 0; i < 24; ++i) pictures.push_back(picture(i));
    Timestamp at = Timestamp(std::chrono::seconds(1'700'000'000));
    for (int i = 0; i < cards; ++i) {
        at += std::chrono::seconds(60);
        std::vector<Representation> reps;
        reps.emplace_back("public.png", Payload::classify(pictures[std::size_t(i) % pictures.size()]), 0);
        vault.insert(ClipDraft(ClipKind::image, std::move(reps), std::string("org.example.viewer"),
                               std::string("Viewer"), at, false),
                     false, std::nullopt);
    }
    vault.dbPool()->writeWithoutTransaction([](Connection& db) { db.execute("PRAGMA wal_checkpoint(TRUNCATE)"); });
}

using Program = bench::LibraryBenchProgram;

// Paints the grid and waits until every card on screen shows its picture.
bool showScreen(LibraryWindow& window, LibraryCardGrid& grid) {
    return bench::spinUntil([&] {
        grid.viewport()->repaint();
        const QRect visible = grid.viewport()->rect();
        const std::vector<Clip>& clips = window.state().clips();
        for (int row = 0; row < int(clips.size()); ++row) {
            if (!grid.visualRect(grid.model()->index(row, 0)).intersects(visible)) continue;
            const CardPreviewStore::State& state = grid.previews().state(clips[std::size_t(row)]);
            if (!state.image && !state.failed) return false;
        }
        return true;
    });
}

}  // namespace

int main(int argc, char** argv) {
    const auto seed = [](const fs::path& folder) {
        std::printf("seeding %d picture clips…\n", cards);
        std::fflush(stdout);
        seedPictures(folder);
    };
    const int status = bench::runLibraryBenchProgram(argc, argv, "cards", seed, [](Program& program) {
        program.controller->toggleCapture();
        program.settings.setLibraryViewMode(LibraryViewMode::grid);
        LibraryWindowController owner(LibraryServices{*program.controller, program.settings, program.toasts,
                                                      program.clipViews->context(), nullptr, {}});
        owner.show();
        LibraryWindow& window = *owner.window();
        bench::spinUntil([&] { return window.state().clips().size() >= std::size_t(std::min(cards, 5000)); });
        window.state().setViewMode(LibraryViewMode::grid);
        LibraryCardGrid& grid = window.gridView();
        if (!showScreen(window, grid)) return 1;
        // Fonts, glyph caches and the first pictures are in: this is where browsing starts.
        bench::spinUntil([] { return false; }, 1500);
        const Resident start = resident();

        QScrollBar& bar = *grid.verticalScrollBar();
        QElapsedTimer browsing;
        browsing.start();
        int screens = 0;
        qint64 heldMost = 0;
        for (int value = 0; value < bar.maximum();) {
            value = std::min(bar.maximum(), value + grid.viewport()->height());
            bar.setValue(value);
            if (!showScreen(window, grid)) return 1;
            heldMost = std::max(heldMost, grid.previews().pictureBytes());
            ++screens;
        }
        const double browsed = static_cast<double>(browsing.elapsed()) / 1000.0;
        const Resident bottom = resident();
        bar.setValue(0);
        if (!showScreen(window, grid)) return 1;
        // Long enough for the card caches to drop what is no longer on screen, and for the
        // program's quiet-spell release of the vault's page caches and malloc's free pages.
        bench::spinUntil([] { return false; },
                         int(std::chrono::milliseconds(ClipboardController::memoryReleaseDelay).count()) + 2000);
        grid.viewport()->repaint();
        const Resident end = resident();
        const double grown = end.rss - start.rss;
        std::printf("browsed %d screens in %.1f s; RSS start %.1f MB, at the bottom %.1f MB, back at the top %.1f MB, "
                    "peak %.1f MB; card pictures held at most %.1f MB (budget %.1f MB), now %.1f MB in %d entries\n",
                    screens, browsed, start.rss, bottom.rss, end.rss, end.peak, heldMost / 1048576.0,
                    grid.previews().byteBudget() / 1048576.0, grid.previews().pictureBytes() / 1048576.0,
                    grid.previews().entryCount());
        std::printf("FIGURE|library grid browsed through %d cards with pictures: resident memory back at the top, "
                    "from where it started|%+.1f MB (%.0f to %.0f MB, peak %.0f MB)|-|-|<= %.0f MB|%s\n",
                    cards, grown, start.rss, end.rss, end.peak, targetMB, grown <= targetMB ? "yes" : "NO");
        return 0;
    });
    if (status != 0) return status;
    std::printf("NOTE|cards: offscreen platform, the library window in grid mode; each screen of the grid is left only "
                "once its cards show their pictures (1600 x 1000 PNG clips)\n");
    return 0;
}
