#pragma once
#include <memory>

#include "ui/surfaces/PlaceholderSurfaces.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

class ClipboardController;
class Settings;

// The shell's owner of the quick-paste launcher.
std::unique_ptr<PanelOwner> makeLauncherOwner(ClipboardController& controller, Settings& settings, ChromeServices chrome);

}  // namespace tovra
