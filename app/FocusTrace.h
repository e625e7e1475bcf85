#pragma once
#include <QObject>

class QWidget;

namespace tovra {

// A trace of where typing goes inside the program, built only when the trace asks for "focus"
// lines (TraceLines; the end-to-end tests read it). Each time the focused widget changes it
// writes one line to stderr with the title of its window and the kind of widget (never any
// text the user typed):
//   tovra-trace: focus <window title>: <class name>
//   tovra-trace: focus none
// A field that has the focus shows its text cursor (and a search capsule its outline).
// Main thread only.
class FocusTrace final : public QObject {
public:
    explicit FocusTrace(QObject* parent = nullptr);

    static bool requested();

private:
    static void write(const QWidget* now);
};

}  // namespace tovra
