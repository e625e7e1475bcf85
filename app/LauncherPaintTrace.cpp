#include "app/LauncherPaintTrace.h"

#include <QEvent>
#include <QWindow>

#include <time.h>

#include "ui/chrome/TraceLines.h"
#include "ui/launcher/LauncherBars.h"
#include "ui/launcher/LauncherRows.h"
#include "ui/launcher/QuickPasteController.h"

namespace tovra {
namespace {

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

LauncherPaintTrace::LauncherPaintTrace(QuickPasteController& launcher) : QObject(&launcher), launcher_(launcher) {
    connect(&launcher_, &QuickPasteController::visibilityChanged, this, [this](bool visible) {
        pending_.reset();
        keyboardWritten_ = false;
        if (!visible) {
            write(QStringLiteral("closed"));
            return;
        }
        watch();
        // The opening may have its answer already (the newest clips are at hand): its first
        // paint is the one that shows it.
        if (QuickPasteView* view = launcher_.view(); view && view->state().answered())
            pending_ = Answer{view->state().query().size(), view->state().rowCount()};
    });
}

void LauncherPaintTrace::write(const QString& event, const QString& details) {
    const QString line = QStringLiteral("launcher %1 %2").arg(event).arg(monotonicNanoseconds());
    TraceLines::write(details.isEmpty() ? line : line + u' ' + details);
}

void LauncherPaintTrace::writeKeyboard() {
    // Once per opening (the grab may come before the opening is announced).
    if (keyboardWritten_) return;
    keyboardWritten_ = true;
    write(QStringLiteral("keyboard"));
}

bool LauncherPaintTrace::requested() { return TraceLines::requested(u"launcher"); }

void LauncherPaintTrace::watch() {
    QuickPasteView* view = launcher_.view();
    if (!view) return;
    // The launcher keeps its window between openings: it is watched once.
    if (view != watched_) {
        watched_ = view;
        // Connected after the view's own handler, so the list holds the answer by now.
        connect(&view->state(), &QuickPasteState::listChanged, this, [this, view] {
            if (launcher_.view() == view) pending_ = Answer{view->state().query().size(), view->state().rowCount()};
        });
        view->list().viewport()->installEventFilter(this);
        view->emptyState().installEventFilter(this);
        connect(launcher_.panel(), &FloatingPanel::keyboardGrabbed, this, [this] {
            if (launcher_.isVisible()) writeKeyboard();
        });
    }
    // The grab may have been taken while the panel was shown, before this runs.
    FloatingPanel* panel = launcher_.panel();
    if (panel->hasKeyboardGrab()) writeKeyboard();
}

bool LauncherPaintTrace::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && pending_ && !scheduled_) {
        // The paint runs inside the window's repaint, which flushes to the window system
        // when it is done: the line is written from the event loop right after that.
        scheduled_ = true;
        QMetaObject::invokeMethod(this, [this] { writePainted(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void LauncherPaintTrace::writePainted() {
    scheduled_ = false;
    FloatingPanel* panel = launcher_.panel();
    // A window not yet exposed shows nothing: its expose paints again.
    if (!pending_ || !panel || !panel->windowHandle() || !panel->windowHandle()->isExposed()) return;
    write(QStringLiteral("list"), QStringLiteral("rows=%1 chars=%2").arg(pending_->rows).arg(pending_->queryLength));
    pending_.reset();
}

}  // namespace tovra
