#include "ui/launcher/LauncherKeyboardLoan.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "ui/chrome/FloatingPanel.h"

namespace tovra {

LauncherKeyboardLoan::LauncherKeyboardLoan(FloatingPanel& lender, std::function<void()> returned,
                                           std::function<void()> pasted, QObject* parent)
    : QObject(parent), lender_(&lender), returned_(std::move(returned)), pasted_(std::move(pasted)) {
    // Only one grab exists per client: the lender lets go before the borrower takes it, so
    // the lender's later release cannot drop the borrower's grab.
    lender.releaseKeyboardGrab();
    qApp->installEventFilter(this);
}

LauncherKeyboardLoan::~LauncherKeyboardLoan() {
    if (qApp) qApp->removeEventFilter(this);
}

void LauncherKeyboardLoan::opened() {
    if (!borrower_ && !settled_) settle(false);
}

bool LauncherKeyboardLoan::eventFilter(QObject* watched, QEvent* event) {
    if (settled_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        if (!borrower_ && widget->isWindow() && widget != lender_.data()) {
            const auto* panel = qobject_cast<FloatingPanel*>(widget);
            if (panel && panel->role() == FloatingPanel::Role::keyboard) borrower_ = widget;
        }
        break;
    case QEvent::KeyPress:
        if (borrower_ && widget->window() == borrower_.data()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Marks this turn of the event loop: a hide while the key is handled is its doing.
                const int turn = ++pasteKeyTurn_;
                QTimer::singleShot(0, this, [this, turn] {
                    if (pasteKeyTurn_ == turn) pasteKeyTurn_ = 0;
                });
            }
        }
        break;
    case QEvent::Hide:
        if (widget == borrower_.data()) settle(pasteKeyTurn_ != 0);
        break;
    default:
        break;
    }
    return false;
}

void LauncherKeyboardLoan::settle(bool byPaste) {
    settled_ = true;
    qApp->removeEventFilter(this);
    if (byPaste) {
        if (pasted_) pasted_();
        return;
    }
    if (returned_) returned_();
}

}  // namespace tovra
