#pragma once
#include <functional>
#include <memory>

#include "ui/surfaces/PlaceholderSurfaces.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

class ClipboardController;
struct Clip;
class Settings;

// The shell's owner of the quick-paste launcher; `showQuickLook` opens the Quick Look preview
// of a clip (none: the launcher's Quick Look commands do nothing).
std::unique_ptr<PanelOwner> makeLauncherOwner(ClipboardController& controller, Settings& settings, ChromeServices chrome,
                                              std::function<void(const Clip&)> showQuickLook = {});

}  // namespace tovra
