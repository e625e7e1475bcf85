#pragma once
// For a test that clicks one control after another at machine speed: no click counts as the
// second of a double click (which the surfaces turn away when it follows an action).
#include <QGuiApplication>
#include <QStyleHints>

namespace tovra::test {

class EachClickItsOwnGesture {
public:
    EachClickItsOwnGesture() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(0); }
    ~EachClickItsOwnGesture() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval_); }
    EachClickItsOwnGesture(const EachClickItsOwnGesture&) = delete;
    EachClickItsOwnGesture& operator=(const EachClickItsOwnGesture&) = delete;

private:
    const int interval_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
};

}  // namespace tovra::test
