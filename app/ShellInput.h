#pragma once
#include <memory>

#include "app/GrabbedShortcutRouter.h"
#include "app/input/GlobalShortcutTable.h"
#include "app/input/HoverAccessController.h"
#include "app/input/HoverScreens.h"

namespace tovra {

class AppDelegate;
class Clock;
class KeyGrabber;
class KeyboardHold;
class PointerSource;
class Scheduler;
class Settings;

// The global shortcuts and hover access, reaching the surfaces only through the delegate.
// Started by the launch sequence outside demo mode. Main thread only; the services must
// outlive it.
class ShellInput {
public:
    ShellInput(Settings& settings, Scheduler& scheduler, const Clock& clock, KeyGrabber& keys, KeyboardHold& hold,
               PointerSource& pointer);

    // Registers the shortcuts with their actions and starts hover access.
    void start(AppDelegate& delegate);

    GlobalShortcutTable& shortcuts() { return shortcuts_; }
    HoverAccessController& hover() { return hover_; }

private:
    QtHoverScreens screens_;
    GlobalShortcutTable shortcuts_;
    GrabbedShortcutRouter grabbedShortcuts_{shortcuts_};
    HoverAccessController hover_;
};

}  // namespace tovra
