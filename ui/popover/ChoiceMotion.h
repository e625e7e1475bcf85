#pragma once
#include <QObject>
#include <QVariantAnimation>

#include <optional>

#include "ui/chrome/ChoiceMarks.h"

namespace tovra {

class AccessibilityPreferences;
struct Spring;

// A choice whose marks move on a spring: choosing another key grows its mark in while the
// others fade out, each from where it stands (ChoiceMarks), so a change that comes half-way
// through the last one never jumps. Nothing moves under Reduce Motion. The popover's status
// text, its dot, the pause button's symbol and the search outline follow one each. Main
// thread only.
class ChoiceMotion final : public QObject {
    Q_OBJECT
public:
    using Key = ChoiceMarks::Key;

    ChoiceMotion(const AccessibilityPreferences& preferences, const Spring& spring, QObject* parent = nullptr);

    // Moves the choice to `key` (at once under Reduce Motion); nothing when it is chosen.
    void choose(Key key);
    // Puts the choice on `key` at once, stopping whatever moved.
    void settle(Key key);

    std::optional<Key> chosen() const { return chosen_; }
    // How far the mark of `key` shows: 0 gone, 1 at rest (a little past 1 while the spring
    // overshoots).
    qreal progress(Key key) const { return marks_.progress(key); }
    // The marks still showing or leaving, in no particular order.
    const std::vector<ChoiceMarks::Mark>& marks() const { return marks_.marks(); }
    bool isMoving() const { return clock_.state() == QAbstractAnimation::Running; }

signals:
    void changed();

private:
    const AccessibilityPreferences& preferences_;
    const Spring& spring_;
    std::optional<Key> chosen_;
    ChoiceMarks marks_;
    QVariantAnimation clock_;
};

}  // namespace tovra
