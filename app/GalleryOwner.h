#pragma once
#include <memory>

#include "ui/surfaces/PlaceholderSurfaces.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

class AppIconCache;
class ClipboardController;
class ScreenshotTool;
class Settings;
class SyntheticKeyboard;
class ToastCenter;
class WebsitePreviewCache;

// What the gallery needs of the program beyond the chrome: the shared clip-view caches and
// the services that say whether a paste stack can be typed.
struct GalleryPlatform {
    AppIconCache& appIcons;
    WebsitePreviewCache& previewCache;
    SyntheticKeyboard& keyboard;
    ScreenshotTool& screenshots;
};

// The shell's owner of the notch gallery.
std::unique_ptr<GalleryOwner> makeGalleryOwner(ClipboardController& controller, Settings& settings, ToastCenter& toasts,
                                               ChromeServices chrome, GalleryPlatform platform);

}  // namespace tovra
