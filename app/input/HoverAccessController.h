#pragma once
#include <QObject>

#include <chrono>
#include <functional>

#include "app/input/HoverScreens.h"
#include "controller/SettingsValues.h"
#include "core/HoverIntent.h"
#include "core/ScreenEdge.h"
#include "platform/Scheduler.h"

namespace tovra {

class Clock;
class PointerSource;
class Settings;

// Opens the gallery when the pointer rests against the middle of a screen's top edge or of
// its dock edge (the side its panel sits on) for a moment. Which edges listen is the
// "hoverAccessLocation" setting; while it is off, or where the pointer cannot be read
// (Wayland), no timer runs at all.
//
// Main thread only. The shell sets both callbacks, then calls start() once (never in demo
// mode). Destroying the controller stops the timer.
class HoverAccessController final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{120};

    HoverAccessController(Settings& settings, Scheduler& scheduler, const Clock& clock, PointerSource& pointer,
                          const HoverScreens& screens, QObject* parent = nullptr);
    ~HoverAccessController() override;

    // Asked on every poll that finds the pointer on a screen: may the gallery open now?
    void setCanOpen(std::function<bool()> canOpen) { canOpen_ = std::move(canOpen); }
    // Opens the gallery on that screen, at its dock edge when `nearDock`, else at the top.
    void setOpen(std::function<void(const HoverScreen& screen, bool nearDock)> open) { open_ = std::move(open); }

    // Follows the setting from now on: every change of a setting in this process applies it
    // again. A second call changes nothing.
    void start();

    bool isPolling() const { return timer_ != 0; }
    const HoverIntent& intent() const { return intent_; }

    // The edge the screen's panel sits on: where its usable area is inset most, else bottom.
    static ScreenEdge dockEdge(const HoverScreen& screen);

private:
    HoverLocation location() const;
    void configure();
    void tick();

    Settings& settings_;
    Scheduler& scheduler_;
    const Clock& clock_;
    PointerSource& pointer_;
    const HoverScreens& screens_;
    std::function<bool()> canOpen_ = [] { return false; };
    std::function<void(const HoverScreen&, bool)> open_ = [](const HoverScreen&, bool) {};
    HoverIntent intent_;
    Scheduler::TimerID timer_ = 0;
    bool started_ = false;
};

}  // namespace tovra
