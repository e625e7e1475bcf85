/*
 * Turns Qt's application-wide focus signal into trace lines, ignoring the widget that lost the
 * focus and describing the one that gained it.
 */
#include "app/FocusTrace.h"

#include <QApplication>
#include <QWidget>

#include "ui/chrome/TraceLines.h"

namespace tovra {

FocusTrace::FocusTrace(QObject* parent) : QObject(parent) {
    // With this as context, the connection ends when the trace is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) { write(now); });
}

bool FocusTrace::requested() { return TraceLines::requested(u"focus"); }

void FocusTrace::write(const QWidget* now) {
    TraceLines::write(now ? QStringLiteral("focus ") + now->window()->windowTitle() + QStringLiteral(": ") +
                                QString::fromUtf8(now->metaObject()->className())
                          : QStringLiteral("focus none"));
}

}  // namespace tovra
