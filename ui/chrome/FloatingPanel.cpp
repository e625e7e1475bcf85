#include "ui/chrome/FloatingPanel.h"

#include <QApplication>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include "platform/AccessibilityPreferences.h"
#include "platform/KeyboardHold.h"
#include "platform/WindowSystem.h"
#include "ui/chrome/ScreenChoice.h"
#include "ui/chrome/WindowPlacement.h"

namespace tovra {

namespace {

Qt::WindowFlags flagsFor(FloatingPanel::Role role) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (role != FloatingPanel::Role::keyboard) flags |= Qt::WindowDoesNotAcceptFocus;
    // An overlay stays out of the window manager's hands: a managed window gets a frame
    // that would catch the clicks meant to pass through.
    if (role == FloatingPanel::Role::overlay) flags |= Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint;
    return flags;
}

constexpr int kGrabRetryMs = 10;
constexpr int kSizeSettleMs = 150;

}  // namespace

FloatingPanel::FloatingPanel(AccessibilityPreferences& preferences, WindowSystem& windowSystem, Role role,
                             QWidget* parent)
    : QWidget(parent, flagsFor(role)),
      preferences_(preferences),
      windowSystem_(windowSystem),
      role_(role),
      backdrop_(currentBackdrop(preferences, windowSystem)) {
    // No panel is activated by being shown: the user's window keeps the focus (a keyboard
    // panel takes the keyboard with a grab instead).
    setAttribute(Qt::WA_ShowWithoutActivating);
    FrostedSurface::prepareWindow(*this, backdrop_);
    grabRetry_.setInterval(kGrabRetryMs);
    connect(&grabRetry_, &QTimer::timeout, this, &FloatingPanel::tryKeyboardGrab);
    // Once per burst of changes (a monitor going away changes several things at once).
    screenCheck_.setSingleShot(true);
    screenCheck_.setInterval(0);
    connect(&screenCheck_, &QTimer::timeout, this, &FloatingPanel::keepOnScreen);
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, &screenCheck_, qOverload<>(&QTimer::start));
        connect(screen, &QScreen::availableGeometryChanged, &screenCheck_, qOverload<>(&QTimer::start));
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        screenCheck_.start();
    });
    connect(qApp, &QGuiApplication::screenRemoved, &screenCheck_, qOverload<>(&QTimer::start));
    sizeCheck_.setSingleShot(true);
    // Once the window system has settled: on its way to another screen a window passes
    // through sizes of both pixel ratios.
    sizeCheck_.setInterval(kSizeSettleMs);
    connect(&sizeCheck_, &QTimer::timeout, this, &FloatingPanel::keepFixedSize);
}

bool FloatingPanel::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal) {
        reshapeForScreen();
        sizeCheck_.start();
    }
    return QWidget::event(event);
}

void FloatingPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (minimumSize() == maximumSize() && size() != minimumSize()) sizeCheck_.start();
}

void FloatingPanel::reshapeForScreen() {
    const QRegion shape = mask();
    if (shape.isEmpty()) return;
    clearMask();
    setMask(shape);
}

void FloatingPanel::keepFixedSize() {
    if (isVisible() && minimumSize() == maximumSize() && size() != minimumSize()) resize(minimumSize());
}

void FloatingPanel::keepOnScreen() {
    if (!isVisible()) return;
    // A monitor unplugged or a lower resolution leaves a shown panel where it was, perhaps on
    // no screen at all and still holding the keyboard: it moves, at its size, onto the screen
    // that shows most of it (the primary one when none does).
    const QRect frame = geometry();
    QScreen* screen = ScreenChoice::screenOf(frame);
    if (!screen) return;
    const QRect kept = fittedWindowFrame(screen->availableGeometry(), frame.size(), frame.size(), frame,
                                         windowDecoration(*this));
    if (kept != frame) setGeometry(kept);
}

FloatingPanel::~FloatingPanel() { releaseKeyboardGrab(); }

void FloatingPanel::present() {
    // The workspace hint is read by the window manager when the window maps, and repeated
    // once it is mapped for managers that only honour requests.
    winId();
    // A keyboard panel grabs as soon as its window is on screen (a grab fails before).
    if (role_ == Role::keyboard && windowHandle()) windowHandle()->installEventFilter(this);
    windowSystem_.showOnAllWorkspaces(static_cast<WindowSystem::NativeWindow>(winId()));
    show();
    raise();
    windowSystem_.showOnAllWorkspaces(static_cast<WindowSystem::NativeWindow>(winId()));
    if (role_ != Role::keyboard) return;
    // The keyboard held since the shortcut that opened this panel stays held until the grab
    // below replaces it, so nothing typed meanwhile reaches the program in front.
    if (KeyboardHold* hold = windowSystem_.keyboardHold(); hold && hold->claim()) claimedHold_ = true;
    fellBack_ = false;
    grabClock_.start();
    onScreenClock_.invalidate();
    tryKeyboardGrab();
}

void FloatingPanel::presentFadingIn(int milliseconds) {
    const bool fade = !preferences_.reduceMotion();
    // A window shown again must not be faded by an earlier showing's animation.
    if (fade_) fade_->stop();
    setWindowOpacity(fade ? 0.0 : 1.0);
    present();
    if (!fade) return;
    auto* animation = new QPropertyAnimation(this, "windowOpacity", this);
    animation->setDuration(milliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    fade_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FloatingPanel::tryKeyboardGrab() {
    if (!isVisible()) {
        grabRetry_.stop();
        return;
    }
    QWindow* window = windowHandle();
    if (window && window->setKeyboardGrabEnabled(true)) {
        grabRetry_.stop();
        // Same client, one grab: ours replaced the hold, and the keys it kept come to us.
        settleHold(false);
        holdGrab();
        emit keyboardGrabbed();
        return;
    }
    // Until the window is on screen a failed grab says nothing about other clients.
    const bool onScreen = window && window->isExposed();
    if (onScreen && !onScreenClock_.isValid()) onScreenClock_.start();
    const bool patient = onScreen ? onScreenClock_.elapsed() < keyboardGrabPatienceMs
                                  : grabClock_.elapsed() < keyboardGrabMapPatienceMs;
    if (patient) {
        if (!grabRetry_.isActive()) grabRetry_.start();
        return;
    }
    // No grab (another client holds the keyboard, or no X11): take focus the ordinary way.
    grabRetry_.stop();
    settleHold(true);
    fellBack_ = true;
    activateWindow();
    emit keyboardGrabFellBack();
}

void FloatingPanel::holdGrab() {
    // The X server gives a program one keyboard grab, and ungrabbing from any of its windows
    // ends it: a panel that held it before no longer does, so it will not end this one's.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* other = qobject_cast<FloatingPanel*>(window); other && other != this) other->dropGrab();
    }
    if (!grabbed_) qApp->installEventFilter(this);
    grabbed_ = true;
}

bool FloatingPanel::programHoldsKeyboard() {
    if (QApplication::activePopupWidget() != nullptr) return true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<FloatingPanel*>(window); panel && panel->grabbed_ && panel->isVisible()) return true;
    }
    return false;
}

void FloatingPanel::dropGrab() {
    if (!grabbed_) return;
    grabbed_ = false;
    qApp->removeEventFilter(this);
}

void FloatingPanel::settleHold(bool release) {
    if (!claimedHold_) return;
    claimedHold_ = false;
    KeyboardHold* hold = windowSystem_.keyboardHold();
    if (!hold || hold->state() != KeyboardHold::State::claimed) return;
    if (release) {
        hold->release();
    } else {
        hold->takenOver();
    }
}

void FloatingPanel::releaseKeyboardGrab() {
    grabRetry_.stop();
    // Closed before its grab held: the keys that waited go where they would have gone.
    settleHold(true);
    if (!grabbed_) return;
    dropGrab();
    // A shortcut pressed in this panel holds the keyboard for the panel it opens: the hold
    // replaced this panel's grab, and letting go of the grab now would end the hold.
    if (KeyboardHold* hold = windowSystem_.keyboardHold(); hold && hold->state() != KeyboardHold::State::free) return;
    if (QWindow* window = windowHandle()) window->setKeyboardGrabEnabled(false);
}

bool FloatingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle()) {
        if (grabRetry_.isActive()) tryKeyboardGrab();
        return QWidget::eventFilter(watched, event);
    }
    // The popup is already out of Qt's list when its hide is announced, and Qt let go of the
    // grab on the way.
    if (event->type() == QEvent::Hide && grabbed_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->windowType() == Qt::Popup) {
        retakeGrabAfterPopup();
        // Once more from the event loop, for whatever the popup's closing did after this.
        QMetaObject::invokeMethod(this, &FloatingPanel::retakeGrabAfterPopup, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void FloatingPanel::retakeGrabAfterPopup() {
    if (!grabbed_ || !isVisible() || QApplication::activePopupWidget() != nullptr) return;
    QWindow* window = windowHandle();
    if (window && window->setKeyboardGrabEnabled(true)) return;
    // Someone else has the keyboard now: keep trying a moment, then activate, as on showing.
    fellBack_ = false;
    dropGrab();
    grabClock_.start();
    onScreenClock_.invalidate();
    tryKeyboardGrab();
}

void FloatingPanel::setVisible(bool visible) {
    // The grab goes first, before the window unmaps or anyone pastes.
    if (!visible) {
        releaseKeyboardGrab();
        if (fade_) fade_->stop();
    }
    QWidget::setVisible(visible);
}

}  // namespace tovra
