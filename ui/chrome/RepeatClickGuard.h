#pragma once
// For the actions of a list whose rows move when they act (a delete, a favourite that re-sorts):
// the second click of a double click (or a third) lands on the row the first one's reload put
// under the pointer, or falls through a closing menu onto the row beneath.
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPoint>
#include <QStyleHints>

#include <utility>

namespace tovra {

class RepeatClickGuard {
public:
    // True for a click where the last action's was (or a click turned away since: a triple
    // click is one gesture too), within the double-click interval and distance. A click
    // elsewhere, or a key, is a gesture of its own.
    bool repeats() { return repeats(QCursor::pos()); }
    void acted() { acted(QCursor::pos()); }
    // The same for a click at `pointer` (global device-independent pixels).
    bool repeats(QPoint pointer) {
        const QStyleHints& hints = *QGuiApplication::styleHints();
        if (!last_.isValid() || last_.elapsed() >= hints.mouseDoubleClickInterval()) return false;
        if ((pointer - at_).manhattanLength() > hints.mouseDoubleClickDistance()) return false;
        last_.start();
        return true;
    }
    void acted(QPoint pointer) {
        last_.start();
        at_ = pointer;
    }
    // The click acts unless it repeats; it then counts as the last action.
    bool admit() {
        if (repeats()) return false;
        acted();
        return true;
    }

    // `action` (one that moves the rows) run through admit().
    template <class Action>
    auto acting(Action action) {
        return [this, action = std::move(action)](auto&&... arguments) {
            if (admit()) action(std::forward<decltype(arguments)>(arguments)...);
        };
    }
    // `action` (a paste, a copy) turned away while it repeats the last action.
    template <class Action>
    auto unlessRepeating(Action action) {
        return [this, action = std::move(action)](auto&&... arguments) {
            if (!repeats()) action(std::forward<decltype(arguments)>(arguments)...);
        };
    }

private:
    QElapsedTimer last_;
    QPoint at_;
};

}  // namespace tovra
