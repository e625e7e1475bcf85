#pragma once
// The controller over the platform fakes with the clip views' services, as the library
// window's benchmarks run them.
#include <QThreadPool>

#include <filesystem>
#include <memory>

#include "app/ClipViewServices.h"
#include "bench/support/BenchController.h"
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeWindowSystem.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/library/LibraryWindowController.h"

namespace tovra::bench {

struct LibraryBenchProgram : BenchController {
    explicit LibraryBenchProgram(const std::filesystem::path& folder)
        : BenchController(folder, folder / "Tovra.conf"),
          iconSource(IconTheme(QStringLiteral("hicolor"), {})),
          appIcons(iconSource, iconPool) {
        clipViews = std::make_unique<ClipViewServices>(ClipViewServices::Parts{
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

}  // namespace tovra::bench
