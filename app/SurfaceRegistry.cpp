#include "app/SurfaceRegistry.h"

#include "ui/onboarding/ReleaseNotesController.h"
#include "ui/surfaces/PlaceholderSurfaces.h"

namespace tovra {

SurfaceFactories shellSurfaces(ClipboardController& controller, Settings& settings, ChromeServices chrome) {
    return SurfaceFactories{
        .popover = [chrome] { return makePlaceholderPopover(chrome); },
        .quickPaste = [chrome, &controller] { return makePlaceholderLauncher(chrome, controller); },
        .notchShelf = [chrome, &controller] { return makePlaceholderGallery(chrome, controller); },
        .onboarding = [] { return makePlaceholderOnboarding(); },
        .releaseNotes = [&settings] { return makePlaceholderReleaseNotes(settings, ReleaseNotesController::currentRelease); },
        .library = [&controller] { return makePlaceholderLibrary(controller); },
        .floatingShelf = [chrome, &controller] { return makePlaceholderShelf(chrome, controller); },
        .settings = [] { return makePlaceholderSettings(); },
    };
}

}  // namespace tovra
