// Clip views: painting card strips with their previews, and whether loading thumbnails ever
// holds up the main thread. Runs offscreen on the controller over fakes.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <vector>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/controller/ControllerHarness.h"
#include "tests/ui_clip/LoopbackServer.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipCard.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/clip/WebsiteIcons.h"

using namespace tovra;
using namespace tovra::test;

namespace {

// Builds the pixels by arithmetic, so a given seed yields the same picture in every run. The seed
// shifts red by 31 and green by 1 a step, so pixel (0, 0) is (0, 0, 0) for seed 0 and (31, 1, 0)
// for seed 1, and the ten photos differ.
QByteArray photo(int w, int h, int seed) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Format_RGB32 holds 32 bits a pixel, the size of a QRgb, so a row can be filled as an
        // array. Another format here would need another way of writing.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = qRgb((x * 7 + seed * 31) & 255, (y * 5 + seed) & 255, (x ^ y) & 255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// CPU time the calling thread has used: the main thread's own work, whatever else the
// machine runs (a wall-clock gap also counts the time the thread waited for a core).
qint64 threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, whose constructor picks the platform plugin. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyTo(app);

    ControllerHarness h;
    auto controller = h.make();
    if (!settle(controller->unlockAndStart())) return 1;
    const auto copyItems = [&](std::vector<PasteboardItem> items) {
        // Counted before the copy, so that a toast shown while the scheduler advances already ends
        // the wait.
        const std::size_t before = h.toasts.shown.size();
        h.pasteboard.copyFromOtherApplication(std::move(items));
        h.scheduler.advance(std::chrono::milliseconds(200));
        return waitFor([&] { return h.toasts.shown.size() > before; });
    };
    // 10 photos of 1600 × 1200, and texts, colours and links.
    for (int i = 0; i < 10; ++i) {
        const QByteArray png = photo(1600, 1200, i);
        if (!copyItems({{{"public.png", Bytes(png.begin(), png.end())}}})) return 1;
    }
    for (int i = 0; i < 10; ++i) {
        h.copyAndWaitForToast("Notes line " + std::to_string(i) + " with enough words to wrap over a few lines of a card");
        // Five digits of one of two base colours, then the digit of i, so that no two are equal: i
        // = 3 gives #1E78D3 and i = 4 gives #D9F694.
        h.copyAndWaitForToast("#" + std::string(i % 2 ? "1E78DC" : "D9F69D").substr(0, 5) + std::to_string(i % 10));
        h.copyAndWaitForToast("https://www.example.org/page/" + std::to_string(i));
    }
    // The sections below go round this list with i % distinct.size(), so it must hold at least one
    // clip.
    const std::vector<Clip> distinct = controller->recentClips();

    LoopbackServer server;
    LoopbackNetworkAccess network(server.port());
    QThreadPool pool;
    DesktopAppIconSource iconSource(IconTheme(QStringLiteral("hicolor"), {}));
    AppIconCache appIcons(iconSource, pool);
    ClipMedia media(*controller, pool, IconTheme(QStringLiteral("hicolor"), {}), QString());
    WebsiteIcons websiteIcons(network, h.settings, pool);
    FakeAccessibilityPreferences accessibility;
    FakeWindowSystem windowSystem;
    ClipViewContext context{*controller, h.settings, pool, appIcons, media, websiteIcons, network,
                            h.previewCache, accessibility, windowSystem, nullptr, nullptr};

    // ---- thumbnails: the main thread's longest stall while 200 thumbnails load.
    {
        std::vector<std::unique_ptr<ClipThumbnail>> views;
        // Wall-clock milliseconds, while the two below are microseconds of CPU time; hence the
        // limits of 16 and 16000 further down.
        qint64 longest = 0;
        qint64 longestBusy = 0;  // µs of main-thread CPU between two ticks
        qint64 cpuAtTick = 0;
        QElapsedTimer gap;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // restart() returns the time since the previous tick and begins the next gap in one
            // step. It gives whole milliseconds, so a gap of 16.9 ms counts as 16.
            longest = std::max(longest, gap.restart());
            const qint64 cpu = threadCpuMicroseconds();
            longestBusy = std::max(longestBusy, cpu - cpuAtTick);
            cpuAtTick = cpu;
        });
        QElapsedTimer total;
        total.start();
        gap.start();
        tick.start();
        for (int i = 0; i < 200; ++i) {
            views.push_back(std::make_unique<ClipThumbnail>(context, distinct[static_cast<std::size_t>(i) % distinct.size()], 36));
        }
        // Reads the creation time and restarts the gap, so that building the views is reported as
        // its own figure and not as a stall of the loading.
        const qint64 created = gap.restart();
        const qint64 cpuStart = threadCpuMicroseconds();
        // Without this the first tick after creation would also be charged with the CPU time spent
        // building the views.
        cpuAtTick = cpuStart;
        // Only image clips are waited for; the others count as done at once. An image that never
        // loads keeps the condition false, and a wait that fails ends the benchmark with 1.
        const bool done = waitFor([&] {
            return std::all_of(views.begin(), views.end(), [](const auto& v) {
                const Clip& c = *v->loader().clip();
                return c.kind != ClipKind::image || v->loader().image().has_value();
            });
        });
        tick.stop();
        const qint64 cpuUsed = threadCpuMicroseconds() - cpuStart;
        if (!done) return 1;
        std::printf("FIGURE|thumbnails: main-thread longest stall while 200 load (1600x1200 PNG)|%lld ms|-|-|<= 16 ms|%s\n",
                    static_cast<long long>(longest), longest <= 16 ? "yes" : "NO");
        std::printf("FIGURE|thumbnails: main thread's longest busy stretch while 200 load (its own CPU)|%.1f ms|-|-|<= 16 ms|%s\n",
                    static_cast<double>(longestBusy) / 1000.0, longestBusy <= 16000 ? "yes" : "NO");
        std::printf("FIGURE|thumbnails: main-thread CPU for 200 loads|%.1f ms|-|-|-|-\n",
                    static_cast<double>(cpuUsed) / 1000.0);
        std::printf("FIGURE|thumbnails: creating 200 views on the main thread|%lld ms|-|-|-|-\n",
                    static_cast<long long>(created));
        // Counted from before the first view was made, so it includes the creation time printed
        // above.
        std::printf("FIGURE|thumbnails: 200 loads end to end|%lld ms|-|-|-|-\n", static_cast<long long>(total.elapsed()));
    }

    // ---- cards: painting 1,000 cards with loaded previews.
    {
        CardPreviewStore store(context, 464);
        // Every state is asked for before the wait, because all_of stops at the first clip that is
        // not ready and would reach the later ones only after it.
        for (const Clip& clip : distinct) store.state(clip);
        const bool loaded = waitFor([&] {
            return std::all_of(distinct.begin(), distinct.end(), [&](const Clip& c) {
                const auto& s = store.state(c);
                // A failed preview counts as ended here, unlike in the thumbnail wait, so one bad
                // clip does not stop the painting from being measured.
                if (c.kind == ClipKind::image) return s.image.has_value() || s.failed;
                if (c.kind == ClipKind::color) return s.color.has_value() || s.failed;
                return true;
            });
        });
        if (!loaded) return 1;
        // A strip viewport of 8 cards; all 1,000 cards painted into it one after another.
        QImage canvas(8 * 246, 224, QImage::Format_ARGB32_Premultiplied);
        std::vector<double> frames;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer clock;
            clock.start();
            QPainter painter(&canvas);
            painter.fillRect(canvas.rect(), Theme::windowBackground());
            for (int i = 0; i < 1000; ++i) {
                const Clip& clip = distinct[static_cast<std::size_t>(i) % distinct.size()];
                ClipCard::Look look;
                look.hover = i == 3 ? 1 : 0;
                // Eight columns 246 apart, reused over and over: i = 10 falls in column 2, at x =
                // 498, over the card painted there for i = 2. The canvas thus stays one viewport
                // wide for 1,000 cards.
                ClipCard::paint(painter, QRectF((i % 8) * 246 + 6, 14, ClipCard::width, 196), context, clip,
                                store.state(clip), look);
            }
            // Ended before the clock is read, so that finishing the painting belongs to the
            // frame's time.
            painter.end();
            frames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        std::sort(frames.begin(), frames.end());
        const double median = frames[frames.size() / 2];
        // A share of the long repaint and not a frame timed by itself: a median of 250 ms gives 2
        // ms for 8 cards.
        const double visible = median / 1000.0 * 8.0;
        std::printf("FIGURE|cards: full repaint of a 1,000-card strip with previews (offscreen)|%.1f ms|-|-|-|-\n", median);
        std::printf("FIGURE|cards: one frame of a strip viewport (8 cards)|%.2f ms|-|-|<= 16 ms|%s\n", visible,
                    visible <= 16 ? "yes" : "NO");
    }
    // ---- application icons: a clip whose application has no entry asks again each time it is
    // drawn, on a desktop with 300 entries (each with its translations, as installed ones have).
    {
        QTemporaryDir folder;
        const QString applications = folder.path() + QStringLiteral("/applications");
        QDir().mkpath(applications);
        for (int i = 0; i < 300; ++i) {
            QFile file(applications + QStringLiteral("/org.example.App%1.desktop").arg(i));
            if (!file.open(QIODevice::WriteOnly)) return 1;
            QByteArray body = "[Desktop Entry]\nType=Application\nName=Application " + QByteArray::number(i) + "\n";
            // Two lines for each of 80 languages make 160 translated lines an entry, 48,000 over
            // the 300 entries, which a reader has to get past to find the icon.
            for (int language = 0; language < 80; ++language)
                body += "Name[l" + QByteArray::number(language) + "]=Application " + QByteArray::number(i) +
                        " translated\nComment[l" + QByteArray::number(language) + "]=Does something useful\n";
            body += "Icon=org.example.App" + QByteArray::number(i) + "\nExec=app" + QByteArray::number(i) + "\n";
            // The file is closed, and its buffer written out, when it leaves scope at the end of
            // each turn, so the entries are complete before the first lookup.
            file.write(body);
        }
        // The folder's time is set back only after the last entry is created, since creating a
        // file in it would make it recent again.
        DesktopAppIconSource source(IconTheme(QStringLiteral("hicolor"), {folder.path()}));
        // Entries written just now are read again until their folder settles; an installed
        // desktop's folders are long settled.
        std::filesystem::last_write_time(applications.toStdString(),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        const auto missMs = [&] {
            QElapsedTimer clock;
            clock.start();
            // A hit would mean the miss was not measured, so it gives -1, which is no time. If the
            // first lookup does so, the ratio below is printed as 0.
            if (source.lookup(QStringLiteral("org.example.Missing"), QStringLiteral("Missing"), 32)) return -1.0;
            return static_cast<double>(clock.nsecsElapsed()) / 1e6;
        };
        // Kept out of the repeated timings: it bears the cost of reading the entries, and the
        // later ones are compared with it.
        const double first = missMs();
        std::vector<double> again;
        for (int i = 0; i < 50; ++i) again.push_back(missMs());
        std::sort(again.begin(), again.end());
        // With 50 values this is the 26th, the upper of the two in the middle.
        const double median = again[again.size() / 2];
        std::printf("FIGURE|application icons: an application with no entry looked up again, 300 desktop entries|%.3f ms|"
                    "the first lookup (every entry read) %.1f ms|%.3f|-|-\n",
                    median, first, first > 0 ? median / first : 0);
    }
    // A figure over its limit prints NO but still ends here with 0; the exit code 1 is for a step
    // that could not be carried out.
    return 0;
}
