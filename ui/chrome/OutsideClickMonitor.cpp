#include "ui/chrome/OutsideClickMonitor.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QThread>
#include <QWindow>

#include <algorithm>

#include "platform/GlobalPointerClicks.h"

namespace tovra {

namespace {

bool dismissingButton(int x11Button) { return x11Button == 1 || x11Button == 3; }

bool dismissingButton(Qt::MouseButton button) { return button == Qt::LeftButton || button == Qt::RightButton; }

QWidget* widgetOf(const QWindow* window) {
    if (!window) return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window) return widget;
    }
    return nullptr;
}

}  // namespace

bool OutsideClickMonitor::wentToOurWindow(const GlobalButtonPress& press) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->windowFlags().testFlag(Qt::WindowTransparentForInput)) continue;
        // Without a native window yet it cannot have received anything.
        const auto id = static_cast<std::uint64_t>(widget->internalWinId());
        if (id != 0 && std::find(press.windows.begin(), press.windows.end(), id) != press.windows.end()) return true;
    }
    return false;
}

OutsideClickMonitor::OutsideClickMonitor(GlobalPointerClicks* global, QObject* parent)
    : QObject(parent), global_(global) {}

OutsideClickMonitor::~OutsideClickMonitor() { stop(); }

bool OutsideClickMonitor::belongsTo(const QWindow* window, const QWidget* panel) {
    if (!window || !panel) return false;
    const QWindow* panelWindow = panel->windowHandle();
    for (const QWindow* w = window; w; w = w->transientParent()) {
        if (panelWindow && w == panelWindow) return true;
    }
    // Popup menus and tooltips made with a widget of the panel as parent.
    for (const QWidget* w = widgetOf(window); w; w = w->parentWidget()) {
        if (w == panel) return true;
    }
    return false;
}

void OutsideClickMonitor::start(QWidget* panel, std::function<void()> dismiss) {
    stop();
    panel_ = panel;
    hadPanel_ = panel != nullptr;
    dismiss_ = std::move(dismiss);
    // Where the pointer is now is where the click that opened the panel, if one did, was.
    openingClick_.acted(QCursor::pos());
    if (global_ && global_->available()) {
        globalObserver_ = global_->addObserver([this](const GlobalButtonPress& press) {
            if (!dismissingButton(press.button)) return;
            // Presses in our own windows are the local side's to judge.
            if (wentToOurWindow(press)) return;
            if (openingClick_.repeats(QPoint(press.x, press.y))) return;
            dismissNow();
        });
    } else {
        focusWatch_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
            if (!belongsTo(focused, panel_)) dismissNow();
        });
    }
    qApp->installEventFilter(this);
    localInstalled_ = true;
}

void OutsideClickMonitor::stop() {
    if (globalObserver_ != 0 && global_) global_->removeObserver(globalObserver_);
    globalObserver_ = 0;
    if (localInstalled_ && qApp) qApp->removeEventFilter(this);
    localInstalled_ = false;
    if (focusWatch_) disconnect(focusWatch_);
    focusWatch_ = {};
}

bool OutsideClickMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return false;
    // Every press reaches its window first; looking only there judges each click once.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window) return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    if (!dismissingButton(press->button())) return false;
    const bool outside = panel_ ? !belongsTo(window, panel_) : hadPanel_;
    if (outside && !openingClick_.repeats(press->globalPosition().toPoint())) dismissNow();
    return false;  // never swallow the click
}

void OutsideClickMonitor::dismissNow() {
    Q_ASSERT_X(QThread::currentThread() == thread(), "OutsideClickMonitor", "dismiss off the main thread");
    // Copy: the dismiss action usually stops this monitor, which clears the member.
    const auto dismiss = dismiss_;
    if (dismiss) dismiss();
}

}  // namespace tovra
