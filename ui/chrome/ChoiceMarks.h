#pragma once
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

namespace tovra {

// Marks of a choice that moves on one clock: when the choice changes, the chosen key's mark
// grows in while every other mark fades out, each from where it stands, so a change
// interrupted half-way never jumps. The launcher's ⏎ marks follow its gliding selection so;
// the popover cross-fades its status text and swaps its symbols so. Keys are the owner's (a
// clip id, a text's index); `row` is where the owner last drew a mark, only to know what to
// repaint. Main thread only.
class ChoiceMarks {
public:
    using Key = std::int64_t;
    struct Mark {
        Key key = 0;
        int row = -1;
        qreal from = 0;  // progress when the change started
        qreal to = 0;    // 1 for the chosen key, 0 for the others
        friend bool operator==(const Mark&, const Mark&) = default;
    };

    // At rest: only the selected key has its mark, at full size.
    void settle(std::optional<Key> selected, int row);
    // A change toward `selected` (at `row`) starts: the clock goes back to 0.
    void glideTo(std::optional<Key> selected, int row);
    // The change's eased progress, 0 → 1 (slightly past 1 while its spring overshoots).
    void setClock(qreal clock) { clock_ = clock; }

    // How far the mark of `key` has entered: 0 none, 1 full size.
    qreal progress(Key key) const;
    const std::vector<Mark>& marks() const { return marks_; }

private:
    qreal current(const Mark& mark) const { return mark.from + (mark.to - mark.from) * clock_; }

    std::vector<Mark> marks_;
    qreal clock_ = 1;
};

}  // namespace tovra
