#pragma once

namespace tovra {

class AccessibilityPreferences;
class GlobalPointerClicks;
class WindowSystem;

// What every floating surface is built with. The references must outlive the surfaces;
// `clicks` may be null (no desktop-wide presses: dismissal by focus instead).
struct ChromeServices {
    AccessibilityPreferences& preferences;
    WindowSystem& windowSystem;
    GlobalPointerClicks* clicks;
};

}  // namespace tovra
