#pragma once
#include <QThreadPool>

namespace tovra {

class ClipboardController;
class Settings;
class AppIconCache;
class ClipMedia;
class WebsiteIcons;
class NetworkAccess;
class WebsitePreviewCache;
class AccessibilityPreferences;
class WindowSystem;
class GlobalPointerClicks;
class PanelQuickLookCenter;

// What every clip view needs, built once by the composition root (or a test) and outliving
// the views. Main thread only; `pool` runs the views' decoding and file reading.
struct ClipViewContext {
    ClipboardController& controller;
    Settings& settings;
    QThreadPool& pool;
    AppIconCache& appIcons;
    ClipMedia& media;
    WebsiteIcons& websiteIcons;
    NetworkAccess& network;
    WebsitePreviewCache& previewCache;
    AccessibilityPreferences& accessibility;
    WindowSystem& windowSystem;
    // Null where the desktop cannot report presses in other applications.
    GlobalPointerClicks* globalClicks = nullptr;
    // Opens Quick Look for cards; set once the Quick Look center exists.
    PanelQuickLookCenter* quickLook = nullptr;
    // Write where the hovered card is to stderr (CardTrace), for end-to-end tests.
    bool traceCards = false;
};

}  // namespace tovra
