#pragma once
// The controller over the platform fakes with the clip views' services, as the library
// window's benchmarks run them, and the main such a benchmark runs in.
#include <QApplication>
#include <QThreadPool>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/ClipViewServices.h"
#include "bench/support/BenchController.h"
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeWindowSystem.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/library/LibraryWindowController.h"

namespace tovra::bench {

struct LibraryBenchProgram : BenchController {
    explicit LibraryBenchProgram(const std::filesystem::path& folder)
        : BenchController(folder, folder / "Tovra.conf"),
          iconSource(IconTheme(QStringLiteral("hicolor"), {})),
          appIcons(iconSource, iconPool) {
        clipViews = std::make_unique<ClipViewServices>(ClipViewServices::Dependencies{
            *controller, settings, appIcons, previewCache, preferences, windowSystem, nullptr});
    }
    ~LibraryBenchProgram() {
        clipViews.reset();
        controller.reset();
    }

    LibraryServices services() { return LibraryServices{*controller, settings, toasts, clipViews->context(), nullptr, {}}; }

    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windowSystem{true};
    DesktopAppIconSource iconSource;
    QThreadPool iconPool;  // ends the lookups still running before the source goes
    AppIconCache appIcons;
    std::unique_ptr<ClipViewServices> clipViews;
};

// The whole main of a library window's benchmark but its closing note: the libraries set up as
// the program sets them up, an offscreen application in the program's theme, a fresh folder
// "tovra-<name>-bench-<pid>" in the temporary directory that `seed(folder)` fills, the program
// over it unlocked, and `run(program)`'s answer (1 when the vault does not open). The folder
// goes whatever happened, and the load average is printed.
template <typename Seed, typename Run>
int runLibraryBenchProgram(int argc, char** argv, const char* name, Seed seed, Run run) {
    namespace fs = std::filesystem;
    tuneLibrariesAsTheProgram();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyTo(app);
    const fs::path folder = fs::temp_directory_path() / ("tovra-" + std::string(name) + "-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "tmp");
    seed(folder);
    int status = 1;
    {
        LibraryBenchProgram program(folder);
        if (program.unlock()) {
            status = run(program);
            program.controller->lock();
        }
    }
    fs::remove_all(folder);
    printLoadAverage();
    return status;
}

}  // namespace tovra::bench
