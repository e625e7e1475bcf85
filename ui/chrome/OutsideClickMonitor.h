#pragma once
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "ui/chrome/RepeatClickGuard.h"

namespace tovra {

class GlobalPointerClicks;
struct GlobalButtonPress;

// Watches mouse clicks while a panel is shown and calls `dismiss` when the left or right
// button is pressed outside it:
//  - global side: presses anywhere on the desktop (from GlobalPointerClicks) that went to no
//    window of ours — judged by the window that received the press, so a press in another
//    program over a spot where one of our windows lies covered or minimised still counts;
//  - local side: presses in our own windows other than the panel and the popup menus and
//    tooltips that belong to it.
// Clicks are never consumed: the click that dismisses still reaches what it hit. A press that
// repeats the click which opened the panel (the second of a double click on a button that
// went away with it) is not an outside click. Where the desktop cannot report global
// presses, the panel is dismissed when focus moves elsewhere.
// Armed from start() to stop(); main thread only.
class OutsideClickMonitor : public QObject {
    Q_OBJECT
public:
    // `global` may be null (no desktop-wide presses).
    explicit OutsideClickMonitor(GlobalPointerClicks* global, QObject* parent = nullptr);
    ~OutsideClickMonitor() override;

    // Disarms first, so starting twice leaves one set of watchers.
    void start(QWidget* panel, std::function<void()> dismiss);
    // Harmless when idle.
    void stop();

    bool isArmed() const { return hasGlobal() || hasLocal() || focusWatch_; }
    bool hasGlobal() const { return globalObserver_ != 0; }
    bool hasLocal() const { return localInstalled_; }
    bool watchesFocus() const { return static_cast<bool>(focusWatch_); }

    // Whether `window` is the panel or belongs to it (its popup menus and tooltips).
    static bool belongsTo(const QWindow* window, const QWidget* panel);
    // Whether a desktop-wide press went to one of our own shown windows that take clicks.
    static bool wentToOurWindow(const GlobalButtonPress& press);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dismissNow();

    GlobalPointerClicks* global_;
    QPointer<QWidget> panel_;
    bool hadPanel_ = false;
    std::function<void()> dismiss_;
    std::uint64_t globalObserver_ = 0;
    bool localInstalled_ = false;
    QMetaObject::Connection focusWatch_;
    RepeatClickGuard openingClick_;
};

}  // namespace tovra
