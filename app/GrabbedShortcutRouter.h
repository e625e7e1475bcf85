#pragma once
#include <QObject>

namespace tovra {

class GlobalShortcutTable;

// While one of our panels holds the keyboard grab, the X server hands it every key press,
// so the passive grabs behind the global shortcuts never fire. This application-wide filter
// gives the global shortcuts their meaning back there: a press of a bound combination (its
// exact modifiers) inside a grabbing panel runs the shortcut's action from the event loop and
// goes no further, just as the passive grab would have taken it from any other window; the
// paste-recent actions close the panels first, so the paste reaches the user's application.
// Every other key, and every key outside a grabbing panel, passes unchanged. Main thread
// only; the table must outlive it.
class GrabbedShortcutRouter final : public QObject {
public:
    explicit GrabbedShortcutRouter(GlobalShortcutTable& shortcuts, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GlobalShortcutTable& shortcuts_;
};

}  // namespace tovra
