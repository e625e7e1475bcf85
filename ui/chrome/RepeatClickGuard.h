#pragma once
// For a button whose action replaces what it acts on (Delete): the second click of a double
// click would act on the neighbour the first one's reload put in its place.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>

namespace tovra {

class RepeatClickGuard {
public:
    // True for a click within the double-click interval of the last action.
    bool repeats() const {
        return last_.isValid() && last_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    }
    void acted() { last_.start(); }

private:
    QElapsedTimer last_;
};

}  // namespace tovra
