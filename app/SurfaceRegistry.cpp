#include "app/SurfaceRegistry.h"

#include "app/SettingsWindowOwner.h"
#include "ui/onboarding/ReleaseNotesController.h"
#include "ui/surfaces/PlaceholderSurfaces.h"

namespace tovra {

SurfaceFactories shellSurfaces(ClipboardController& controller, Settings& settings, ChromeServices chrome,
                               SettingsServices settingsServices) {
    return SurfaceFactories{
        .popover = [chrome] { return makePlaceholderPopover(chrome); },
        .quickPaste = [chrome, &controller] { return makePlaceholderLauncher(chrome, controller); },
        .notchShelf = [chrome, &controller] { return makePlaceholderGallery(chrome, controller); },
        .onboarding = [] { return makePlaceholderOnboarding(); },
        .releaseNotes = [&settings] { return makePlaceholderReleaseNotes(settings, ReleaseNotesController::currentRelease); },
        .library = [&controller] { return makePlaceholderLibrary(controller); },
        .floatingShelf = [chrome, &controller] { return makePlaceholderShelf(chrome, controller); },
        .settings = [settingsServices](SettingsActions actions) -> std::unique_ptr<WindowOwner> {
            return std::make_unique<SettingsWindowOwner>(settingsServices, std::move(actions));
        },
    };
}

}  // namespace tovra
