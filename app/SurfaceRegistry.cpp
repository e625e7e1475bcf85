#include "app/SurfaceRegistry.h"

#include "ui/surfaces/PlaceholderSurfaces.h"

namespace tovra {

SurfaceFactories shellSurfaces(ClipboardController& controller, Settings& settings) {
    return SurfaceFactories{
        .popover = [] { return makePlaceholderPopover(); },
        .quickPaste = [&controller] { return makePlaceholderLauncher(controller); },
        .notchShelf = [&controller] { return makePlaceholderGallery(controller); },
        .onboarding = [] { return makePlaceholderOnboarding(); },
        .releaseNotes = [&settings] { return makePlaceholderReleaseNotes(settings, kReleaseNotesVersion); },
        .library = [&controller] { return makePlaceholderLibrary(controller); },
        .floatingShelf = [&controller] { return makePlaceholderShelf(controller); },
        .settings = [] { return makePlaceholderSettings(); },
    };
}

}  // namespace tovra
