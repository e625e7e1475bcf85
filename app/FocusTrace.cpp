#include "app/FocusTrace.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace tovra {

FocusTrace::FocusTrace(QObject* parent) : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) { write(now); });
}

bool FocusTrace::requested() { return qEnvironmentVariableIsSet("TOVRA_FOCUS_TRACE"); }

void FocusTrace::write(const QWidget* now) {
    if (now) {
        std::fprintf(stderr, "tovra-trace: focus %s: %s\n", now->window()->windowTitle().toUtf8().constData(),
                     now->metaObject()->className());
    } else {
        std::fprintf(stderr, "tovra-trace: focus none\n");
    }
    std::fflush(stderr);
}

}  // namespace tovra
