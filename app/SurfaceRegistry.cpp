#include "app/SurfaceRegistry.h"

#include "ui/library/LibraryWindowController.h"
#include "ui/onboarding/ReleaseNotesController.h"
#include "ui/surfaces/PlaceholderSurfaces.h"

namespace tovra {

SurfaceFactories shellSurfaces(ClipboardController& controller, Settings& settings, ToastCenter& toasts,
                               ChromeServices chrome) {
    return SurfaceFactories{
        .popover = [chrome] { return makePlaceholderPopover(chrome); },
        .quickPaste = [chrome, &controller] { return makePlaceholderLauncher(chrome, controller); },
        .notchShelf = [chrome, &controller] { return makePlaceholderGallery(chrome, controller); },
        .onboarding = [] { return makePlaceholderOnboarding(); },
        .releaseNotes = [&settings] { return makePlaceholderReleaseNotes(settings, ReleaseNotesController::currentRelease); },
        .library =
            [&controller, &settings, &toasts] {
                return std::make_unique<LibraryWindowController>(LibraryServices{controller, settings, toasts, nullptr, {}});
            },
        .floatingShelf = [chrome, &controller] { return makePlaceholderShelf(chrome, controller); },
        .settings = [] { return makePlaceholderSettings(); },
    };
}

}  // namespace tovra
