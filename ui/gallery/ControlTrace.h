#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace tovra {

// Where the clickable controls of a panel are on screen, for the end-to-end tests that point
// at them the way a user sees them: buttons and fields by their class and accessible name
// (else their tooltip or text), the rows of list views by their view's class and accessible
// text. Only when the trace asks for "control" lines (TraceLines). A frame is printed to the
// standard error once what is shown has held still for one look (so never mid-motion) and
// differs from the frame before:
//   tovra-trace: control begin <label>
//   tovra-trace: control <class> <x> <y> <width> <height> <name>
//   tovra-trace: control end <label>
// Global, device-independent coordinates of the part that is visible. Main thread only.
class ControlTrace final : public QObject {
    Q_OBJECT
public:
    static bool requested();
    // Traces `panel` for as long as it lives.
    ControlTrace(QWidget& panel, QString label);

private:
    void look();
    QString snapshot() const;

    QPointer<QWidget> panel_;
    QString label_;
    QTimer timer_;
    QString seen_;
    QString printed_;
};

}  // namespace tovra
