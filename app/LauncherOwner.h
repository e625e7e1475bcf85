#pragma once
#include <memory>

#include "ui/surfaces/ChromeServices.h"
#include "ui/surfaces/SurfaceOwners.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

class Settings;
struct LauncherServices;

// The shell's owner of the quick-paste launcher.
std::unique_ptr<PanelOwner> makeLauncherOwner(Settings& settings, LauncherServices services);

}  // namespace tovra
