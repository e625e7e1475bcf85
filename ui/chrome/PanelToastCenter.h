#pragma once
#include <QObject>
#include <QImage>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "controller/ToastCenter.h"
#include "platform/Scheduler.h"
#include "ui/chrome/ToastView.h"

namespace tovra {

class AccessibilityPreferences;
class Clock;
class FloatingPanel;
class WindowSystem;

// The source application's icon, or none when it is not known (yet): a lookup may answer
// later, and appIconsChanged() then asks again.
using AppIconLookup = std::function<std::optional<QImage>(const std::optional<QString>& bundleID,
                                                          const std::optional<QString>& appName)>;

// The toast on screen: one click-through, focus-free panel near the top of the screen the
// user works on (ScreenChoice::keyScreen), shared by every toast and kept for the life of the
// object. A new toast replaces the one shown at once and restarts the timer; 1.15 s after the
// newest show it fades out over 0.16 s and is ordered out, unless another show came first.
// Timers run on the injected scheduler and clock (a manual pair in tests). Main thread only.
class PanelToastCenter final : public QObject, public ToastCenter {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds visibleFor{1150};
    static constexpr std::chrono::milliseconds fadeFor{160};
    static constexpr std::chrono::milliseconds frameInterval{16};
    // Distance from the top of the screen's available area (below any top panel).
    static constexpr int topInset = 64;

    PanelToastCenter(AccessibilityPreferences& preferences, WindowSystem& windowSystem, Scheduler& scheduler,
                     const Clock& clock, AppIconLookup appIcons = {}, QObject* parent = nullptr);
    ~PanelToastCenter() override;

    void show(const QString& message, const QString& systemImage, const std::optional<QString>& sourceBundleID,
              const std::optional<QString>& sourceAppName) override;
    // Application icons arrived: the toast on screen takes its icon if it was waiting for it.
    void appIconsChanged();

    // For tests and renders.
    FloatingPanel* panel() const;  // null before the first show
    ToastView* view() const;       // the current toast's view
    int generation() const { return generation_; }
    bool isShowing() const;
    bool isFading() const { return fadeTimer_ != 0; }

private:
    void hide(int number);
    void fadeTick(int number);
    void entranceTick();
    void cancel(Scheduler::TimerID& timer);
    void ensurePanel();
    void place();

    AccessibilityPreferences& preferences_;
    WindowSystem& windowSystem_;
    Scheduler& scheduler_;
    const Clock& clock_;
    AppIconLookup appIcons_;

    std::unique_ptr<FloatingPanel> panel_;
    QPointer<ToastView> view_;
    int generation_ = 0;
    Scheduler::TimerID hideTimer_ = 0;
    Scheduler::TimerID fadeTimer_ = 0;
    Scheduler::TimerID entranceTimer_ = 0;
    std::chrono::steady_clock::time_point fadeStart_{};
    std::chrono::steady_clock::time_point entranceStart_{};
};

}  // namespace tovra
