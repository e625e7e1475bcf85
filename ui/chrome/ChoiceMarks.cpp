/*
 * Keeps one mark per key, each running between two progress values on a shared clock, so a new
 * choice can start from whatever is showing.
 */
#include "ui/chrome/ChoiceMarks.h"

#include <algorithm>

namespace tovra {

namespace {
// A mark this close to gone is dropped when the next change starts.
constexpr qreal kGone = 0.001;
}  // namespace

void ChoiceMarks::settle(std::optional<Key> selected, int row) {
    marks_.clear();
    if (selected) marks_.push_back({*selected, row, 1, 1});
    clock_ = 1;
}

void ChoiceMarks::glideTo(std::optional<Key> selected, int row) {
    std::vector<Mark> next;
    next.reserve(marks_.size() + 1);
    bool found = false;
    for (const Mark& mark : marks_) {
        const bool isSelected = selected && mark.key == *selected;
        // Read with the old clock, before it goes back to 0: a mark growing in at clock 0.4 starts
        // its fade from 0.4. The chosen key's mark is kept even at 0, so it isn't added twice.
        const qreal now = current(mark);
        if (!isSelected && now <= kGone) continue;
        found = found || isSelected;
        next.push_back({mark.key, isSelected ? row : mark.row, now, isSelected ? 1.0 : 0.0});
    }
    if (selected && !found) next.push_back({*selected, row, 0, 1});
    marks_ = std::move(next);
    clock_ = 0;
}

qreal ChoiceMarks::progress(Key key) const {
    const auto it = std::find_if(marks_.begin(), marks_.end(), [key](const Mark& m) { return m.key == key; });
    return it == marks_.end() ? 0 : current(*it);
}

}  // namespace tovra
