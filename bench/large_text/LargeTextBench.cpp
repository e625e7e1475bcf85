// A 4 MiB text clip on the offscreen platform (the software renderer), in the library
// window's list with its inspector and in Quick Look. Each figure is the longest time the
// main thread went without turning its event loop (a 1 ms timer measures the gaps) from the
// user's action until its result is painted: selecting the clip, a reload of the library while
// it is selected, a resize of the window (and so of the detail pane) and opening Quick Look on
// it. Each also states the main thread's own CPU time in that longest stretch, which other
// work on the machine does not lengthen.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ClipViewServices.h"
#include "bench/support/BenchController.h"
#include "bench/support/UiBench.h"
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeWindowSystem.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipInspector.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/clip/PanelQuickLookCenter.h"
#include "ui/library/LibraryWindowController.h"

namespace {

using namespace tovra;
namespace fs = std::filesystem;
using bench::spinUntil;

constexpr double targetMs = 50;
constexpr int runs = 5;

qint64 threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The longest stretches without a turn of the event loop while `action` runs and until
// `done` holds (then one more paint of `painted`).
struct Stall {
    double wallMs = 0;
    double cpuMs = 0;
};

Stall measure(const std::function<void()>& action, const std::function<bool()>& done, QWidget& painted) {
    Stall longest;
    QElapsedTimer gap;
    qint64 cpuAtTick = 0;
    const auto tick = [&] {
        longest.wallMs = std::max(longest.wallMs, static_cast<double>(gap.nsecsElapsed()) / 1e6);
        const qint64 cpu = threadCpuMicroseconds();
        longest.cpuMs = std::max(longest.cpuMs, static_cast<double>(cpu - cpuAtTick) / 1000.0);
        gap.restart();
        cpuAtTick = cpu;
    };
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, tick);
    bool acted = false;
    gap.start();
    cpuAtTick = threadCpuMicroseconds();
    ticker.start();
    QTimer::singleShot(0, [&] {
        action();
        painted.repaint();
        acted = true;
    });
    bool painted_ = false;
    spinUntil([&] {
        if (!acted || !done()) return false;
        if (!painted_) {
            painted_ = true;
            QTimer::singleShot(0, [&] { painted.repaint(); });
            return false;
        }
        return true;
    });
    // The paint after the result landed, and one more tick to close its gap.
    spinUntil([&] { return false; }, 20);
    ticker.stop();
    return longest;
}

struct Figures {
    std::vector<double> wall;
    std::vector<double> cpu;
    void add(Stall stall) {
        wall.push_back(stall.wallMs);
        cpu.push_back(stall.cpuMs);
    }
    void print(const char* what) const {
        const double wallWorst = *std::max_element(wall.begin(), wall.end());
        const double cpuWorst = *std::max_element(cpu.begin(), cpu.end());
        std::printf("FIGURE|4 MiB text: %s, longest UI-thread stall (worst of %zu)|%.1f ms (p50 %.1f ms)|-|-|<= %.0f ms|%s\n",
                    what, wall.size(), wallWorst, bench::percentile(wall, 0.5), targetMs, wallWorst <= targetMs ? "yes" : "NO");
        std::printf("FIGURE|4 MiB text: %s, UI-thread CPU in its longest stretch (worst of %zu)|%.1f ms (p50 %.1f ms)|-|-|<= %.0f ms|%s\n",
                    what, cpu.size(), cpuWorst, bench::percentile(cpu, 0.5), targetMs, cpuWorst <= targetMs ? "yes" : "NO");
    }
};

std::string fourMebibytes() {
    std::string text;
    text.reserve((4u << 20) + 200);
    for (int line = 0; text.size() < (4u << 20); ++line) {
        text += "Line " + std::to_string(line) + " of a long document pasted whole, with enough plain words to wrap once or "
                "twice in the detail pane.\n";
    }
    return text;
}

struct Program : bench::BenchController {
    explicit Program(const fs::path& folder)
        : BenchController(folder, folder / "Tovra.conf"),
          iconSource(IconTheme(QStringLiteral("hicolor"), {})),
          appIcons(iconSource, iconPool) {
        clipViews = std::make_unique<ClipViewServices>(ClipViewServices::Parts{
            *controller, settings, appIcons, previewCache, preferences, windowSystem, nullptr});
    }
    ~Program() {
        clipViews.reset();
        controller.reset();
    }
    LibraryServices services() { return LibraryServices{*controller, settings, toasts, clipViews->context(), nullptr, {}}; }

    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windowSystem{true};
    DesktopAppIconSource iconSource;
    QThreadPool iconPool;
    AppIconCache appIcons;
    std::unique_ptr<ClipViewServices> clipViews;
};

int run(Program& program) {
    // The clip arrives as a copy from another application would.
    const std::string text = fourMebibytes();
    program.pasteboard.copyFromOtherApplication({{{"public.utf8-plain-text", Bytes(text.begin(), text.end())}}});
    if (!spinUntil([&] {
            const auto& recent = program.controller->recentClips();
            return !recent.empty() && recent.front().byteSize >= static_cast<std::int64_t>(text.size());
        })) {
        std::fprintf(stderr, "large text bench: the 4 MiB clip was never captured\n");
        return 1;
    }
    const Clip big = program.controller->recentClips().front();
    const Clip other = program.controller->recentClips()[1];
    program.controller->toggleCapture();  // nothing captures behind the measurements

    LibraryWindowController owner(program.services());
    owner.show();
    LibraryWindow& window = *owner.window();
    LibraryState& state = window.state();
    if (!spinUntil([&] { return state.clips().size() > 1; })) return 1;
    state.setViewMode(LibraryViewMode::list);
    ClipInspector& inspector = window.inspector();
    const auto showsBig = [&] { return inspector.clip() && inspector.clip()->id == big.id && !inspector.text().isEmpty(); };

    Figures select, reload, resize, quickLook;
    for (int i = 0; i < runs + 1; ++i) {
        // From another clip to the big one.
        state.setSelected({other.id});
        spinUntil([&] { return inspector.clip() && inspector.clip()->id == other.id; });
        spinUntil([&] { return false; }, 50);
        const Stall selected = measure([&] { state.setSelected({big.id}); }, showsBig, window);

        bool reloaded = false;
        const Stall reloading = measure(
            [&] { state.reloadAll().then(&window, [&] { reloaded = true; }); },
            [&] { return reloaded && showsBig(); }, window);

        const QSize size = window.size();
        const Stall resized = measure([&] { window.resize(size.width() - 120, size.height() - 60); }, [] { return true; }, window);
        window.resize(size);
        spinUntil([&] { return false; }, 20);

        PanelQuickLookCenter& panel = program.clipViews->quickLook();
        const Stall previewed = measure(
            [&] { panel.show(big); },
            [&] { return panel.isOpen() && !panel.view()->displayedText().isEmpty(); }, window);
        panel.hide();
        spinUntil([&] { return false; }, 20);
        if (i == 0) continue;  // the first run warms fonts and caches
        select.add(selected);
        reload.add(reloading);
        resize.add(resized);
        quickLook.add(previewed);
    }
    select.print("selecting it in the library");
    reload.print("a library reload while it is selected");
    resize.print("resizing the library window (the detail pane) by 120 x 60 px");
    quickLook.print("opening Quick Look on it");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tovra::Theme::applyTo(app);
    const fs::path folder = fs::temp_directory_path() / ("tovra-large-text-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "tmp");
    bench::seedVault(folder, 1000);
    int status = 0;
    {
        Program program(folder);
        if (!program.unlock()) {
            fs::remove_all(folder);
            return 1;
        }
        status = run(program);
        program.controller->lock();
    }
    fs::remove_all(folder);
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        char text[128] = {};
        if (std::fgets(text, sizeof text, load)) std::printf("load average at the end of the run: %s", text);
        std::fclose(load);
    }
    std::printf("NOTE|large text: offscreen platform, 1040 x 680 library window in list mode over 1,000 clips; a 4 MiB "
                "text clip of 40,000 lines; %d runs after one unmeasured\n",
                runs);
    return status;
}
