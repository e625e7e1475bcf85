#pragma once
#include <memory>

#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

class ClipboardController;
class ScreenshotTool;
class Settings;
class SyntheticKeyboard;
class ToastCenter;
struct ClipViewContext;

// What says whether a paste stack can be typed now.
struct GalleryPlatform {
    SyntheticKeyboard& keyboard;
    ScreenshotTool& screenshots;
};

// The shell's owner of the notch gallery; its cards draw with the program's clip views.
std::unique_ptr<GalleryOwner> makeGalleryOwner(ClipboardController& controller, Settings& settings, ToastCenter& toasts,
                                               ClipViewContext& clipViews, GalleryPlatform platform);

}  // namespace tovra
