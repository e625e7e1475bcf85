// A 4 MiB text clip on the offscreen platform (the software renderer), in the library
// window's list with its inspector and in Quick Look. Each figure is the longest time the
// main thread went without turning its event loop (a 1 ms timer measures the gaps) from the
// user's action until its result is painted: selecting the clip, a reload of the library while
// it is selected, a resize of the window (and so of the detail pane) and opening Quick Look on
// it. Each also states the main thread's own CPU time in that longest stretch, which other
// work on the machine does not lengthen.
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ClipViewServices.h"
#include "bench/support/BenchController.h"
#include "bench/support/LibraryBenchProgram.h"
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

// The longest stretches without a turn of the event loop from `action` until `done` holds
// and `painted()` has been painted once more (each step from the event loop, as the
// program's own would come).
struct Stall {
    double wallMs = 0;
    double cpuMs = 0;
};

Stall measure(const std::function<void()>& action, const std::function<bool()>& done,
              const std::function<QWidget*()>& painted) {
    bench::Heartbeat heartbeat;
    enum { acting, waiting, painting, finished } step = acting;
    heartbeat.start();
    QTimer::singleShot(0, [&] {
        action();
        step = waiting;
    });
    spinUntil([&] {
        if (step == waiting && done()) {
            step = painting;
            QTimer::singleShot(0, [&] {
                if (QWidget* widget = painted()) widget->repaint();
                step = finished;
            });
        }
        return step == finished;
    });
    // One more tick closes the gap of the paint.
    spinUntil([] { return false; }, 20);
    heartbeat.stop();
    return {heartbeat.longest().ms, heartbeat.mostCpuMs()};
}

struct Figures {
    std::vector<double> wall;
    std::vector<double> cpu;
    void add(Stall stall) {
        wall.push_back(stall.wallMs);
        cpu.push_back(stall.cpuMs);
    }
    double worstWall() const { return *std::max_element(wall.begin(), wall.end()); }
    double worstCpu() const { return *std::max_element(cpu.begin(), cpu.end()); }
};

// The figure of the 4 MiB clip beside the same action on a one-line text clip.
void print(const char* what, const Figures& big, const Figures& small) {
    const auto line = [&](const char* measure, double value, double p50, double reference) {
        std::printf("FIGURE|4 MiB text: %s, %s (worst of %zu)|%.1f ms (p50 %.1f ms)|one-line text %.1f ms|%.2f|<= %.0f ms|%s\n",
                    what, measure, big.wall.size(), value, p50, reference, reference > 0 ? value / reference : 0, targetMs,
                    value <= targetMs ? "yes" : "NO");
    };
    line("longest UI-thread stall", big.worstWall(), bench::percentile(big.wall, 0.5), small.worstWall());
    line("UI-thread CPU in that longest stretch", big.worstCpu(), bench::percentile(big.cpu, 0.5), small.worstCpu());
}

std::string fourMebibytes() {
    std::string text;
    text.reserve((4u << 20) + 200);
    for (int line = 0; text.size() < (4u << 20); ++line) {
        text += "Line " + std::to_string(line) + " of a long document pasted whole, with enough plain words to wrap once or "
                "twice in the detail pane.\n";
    }
    return text;
}

using Program = bench::LibraryBenchProgram;

int run(Program& program) {
    // The clips arrive as copies from another application would.
    const std::string text = fourMebibytes();
    const std::string oneLine = "A one-line note pasted whole";
    std::optional<Clip> huge, line;
    const auto copy = [&](const std::string& copied, std::optional<Clip>& found) {
        program.pasteboard.copyFromOtherApplication({{{"public.utf8-plain-text", Bytes(copied.begin(), copied.end())}}});
        // The seeded clips may carry later dates: the new one is found by its text.
        return spinUntil([&] {
            QFuture<std::vector<Clip>> answer = program.controller->libraryClips(ClipFilters{}, "pasted whole");
            spinUntil([&] { return answer.isFinished(); });
            for (const Clip& clip : answer.result()) {
                if (clip.byteSize == static_cast<std::int64_t>(copied.size())) found = clip;
            }
            return found.has_value();
        });
    };
    if (!copy(text, huge) || !copy(oneLine, line)) {
        std::fprintf(stderr, "large text bench: the clips were never captured\n");
        return 1;
    }
    Clip other;
    for (const Clip& clip : program.controller->recentClips()) {
        if (clip.id != huge->id && clip.id != line->id) {
            other = clip;
            break;
        }
    }
    std::printf("the clip: %lld bytes\n", static_cast<long long>(huge->byteSize));
    program.controller->toggleCapture();  // nothing captures behind the measurements

    LibraryWindowController owner(program.services());
    owner.show();
    LibraryWindow& window = *owner.window();
    LibraryState& state = window.state();
    if (!spinUntil([&] { return state.clips().size() > 1; })) return 1;
    state.setViewMode(LibraryViewMode::list);
    ClipInspector& inspector = window.inspector();
    PanelQuickLookCenter& panel = program.clipViews->quickLook();
    const auto windowPainted = [&]() -> QWidget* { return &window; };
    const auto panelPainted = [&]() -> QWidget* { return panel.panel(); };

    struct Actions {
        Figures select, reload, resize, quickLook;
    };
    // Each action on `clip`, with `other` selected before it is.
    const auto measureAll = [&](const Clip& clip, Actions& figures, bool counted) {
        const auto shown = [&] { return inspector.clip() && inspector.clip()->id == clip.id && !inspector.text().isEmpty(); };
        state.setSelected({other.id});
        spinUntil([&] { return inspector.clip() && inspector.clip()->id == other.id; });
        spinUntil([] { return false; }, 50);
        const Stall selected = measure([&] { state.setSelected({clip.id}); }, shown, windowPainted);

        bool reloaded = false;
        const Stall reloading = measure([&] { state.reloadAll().then(&window, [&] { reloaded = true; }); },
                                        [&] { return reloaded && shown(); }, windowPainted);

        const QSize size = window.size();
        const Stall resized = measure([&] { window.resize(size.width() - 120, size.height() - 60); }, [] { return true; },
                                      windowPainted);
        window.resize(size);
        spinUntil([] { return false; }, 20);

        const Stall previewed = measure([&] { panel.show(clip); },
                                        [&] { return panel.isOpen() && !panel.view()->displayedText().isEmpty(); },
                                        panelPainted);
        panel.hide();
        spinUntil([] { return false; }, 20);
        if (!counted) return;
        figures.select.add(selected);
        figures.reload.add(reloading);
        figures.resize.add(resized);
        figures.quickLook.add(previewed);
    };
    Actions big, small;
    for (int i = 0; i < runs + 1; ++i) {
        measureAll(*line, small, i > 0);  // the first runs warm fonts and caches
        measureAll(*huge, big, i > 0);
    }
    print("selecting it in the library", big.select, small.select);
    print("a library reload while it is selected", big.reload, small.reload);
    print("resizing the library window (and its detail pane) by 120 x 60 px", big.resize, small.resize);
    print("opening Quick Look on it", big.quickLook, small.quickLook);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = bench::runLibraryBenchProgram(
        argc, argv, "large-text", [](const fs::path& folder) { bench::seedVault(folder, 1000); }, run);
    std::printf("NOTE|large text: offscreen platform, 1040 x 680 library window in list mode over 1,000 clips; a 4 MiB "
                "text clip of 40,000 lines; %d runs after one unmeasured\n",
                runs);
    return status;
}
