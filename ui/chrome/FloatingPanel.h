#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAbstractAnimation;

#include "ui/chrome/FrostedSurface.h"

namespace tovra {

class AccessibilityPreferences;
class WindowSystem;

// A borderless top-level panel that floats above ordinary windows on every workspace and
// never becomes a main window: the launcher, the gallery, the shelf, Quick Look and the toast.
//
// Roles:
//  - keyboard: takes the keyboard while the user's application keeps the X focus (so the
//    remembered paste target stays right): after showing it grabs the keyboard; when the
//    grab cannot be had within about 100 ms it activates itself instead. A keyboard hold
//    (the window system's) taken by the shortcut that opened it is claimed as it shows and
//    replaced by its grab, or released when it falls back or closes first.
//  - passive: never takes focus and is shown without activation (the shelf).
//  - overlay: passive, and clicks pass through it to whatever lies beneath (the toast); it
//    bypasses the window manager, so it has no frame and shows on every workspace.
// No role is activated by being shown.
// Main thread only.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    enum class Role { keyboard, passive, overlay };

    // How long a keyboard panel on screen keeps trying to grab before it activates itself
    // instead (another client holds the keyboard), and how long it waits for its window to
    // reach the screen at all (a grab cannot succeed before; a loaded machine maps late).
    static constexpr int keyboardGrabPatienceMs = 100;
    static constexpr int keyboardGrabMapPatienceMs = 2000;

    FloatingPanel(AccessibilityPreferences& preferences, WindowSystem& windowSystem, Role role,
                  QWidget* parent = nullptr);
    ~FloatingPanel() override;

    Role role() const { return role_; }
    // The backdrop chosen when the panel was built (translucent windows need an alpha channel
    // from the start).
    Backdrop backdrop() const { return backdrop_; }

    // Shows the panel on every workspace; a keyboard panel then takes the keyboard.
    void present();
    // present(), with the window fading in over `milliseconds` (ease-out); at once under
    // Reduce Motion.
    void presentFadingIn(int milliseconds);

    // Whether the panel holds the keyboard grab now. One program has one grab: a keyboard
    // panel shown later takes it over, and this one no longer holds it.
    bool hasKeyboardGrab() const { return grabbed_; }
    // Whether keys typed now reach this program instead of the focused window: a shown
    // panel holds the keyboard grab, or a menu of the program is open (it grabs too).
    static bool programHoldsKeyboard();
    // Whether the grab was given up and the panel activated instead.
    bool fellBackToActivation() const { return fellBack_; }
    // Lets go of the keyboard at once. Called before the panel hides, before a synthetic
    // paste, on lock, for screenshots and when another panel shows; harmless when not held,
    // and a panel whose grab another one took over leaves that one's grab alone.
    void releaseKeyboardGrab();

    void setVisible(bool visible) override;

signals:
    void keyboardGrabbed();
    void keyboardGrabFellBack();

protected:
    // While the grab is held: a popup menu that closes takes the program's grab with it, so
    // the panel takes it back.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A screen of another pixel ratio: the shape and a fixed size are made for it again.
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tryKeyboardGrab();
    // The grab is this panel's now (and no longer any other panel's).
    void holdGrab();
    // The grab is gone (released, or taken over by another panel).
    void dropGrab();
    void retakeGrabAfterPopup();
    void keepOnScreen();
    // Qt keeps a window's shape in the device pixels of the screen it was cut on, and passes
    // over the same shape set again: on another screen it is cut anew.
    void reshapeForScreen();
    // A fixed size, brought back after a screen of another pixel ratio kept the device size.
    void keepFixedSize();
    // The keyboard hold this panel claimed is done with: taken over by its grab, or released.
    void settleHold(bool release);

    const AccessibilityPreferences& preferences_;
    WindowSystem& windowSystem_;
    Role role_;
    Backdrop backdrop_;
    QTimer grabRetry_;
    QTimer screenCheck_;  // the screens changed: the panel is moved back onto one if need be
    QTimer sizeCheck_;    // a size other than the fixed one came from the window system
    QPointer<QAbstractAnimation> fade_;  // the fade-in under way
    QElapsedTimer grabClock_;     // since the grab was first tried
    QElapsedTimer onScreenClock_;  // since the window was first seen on screen while trying
    bool grabbed_ = false;
    bool fellBack_ = false;
    bool claimedHold_ = false;  // the shortcut's keyboard hold waits for this panel's grab
};

}  // namespace tovra
