#pragma once
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

namespace tovra {

// The ⏎ marks of the launcher's rows while the selection glides: the row left behind loses
// its mark (shrinking and fading out) as the new row gains one, both on the glide's own
// clock, so mark and background arrive together. An interrupted glide starts every mark
// from where it stands. Rows are known by their clip's (or snippet's) id; the row index
// each mark was last seen at only says what to repaint. Main thread only.
class LauncherReturnMarks {
public:
    using Key = std::int64_t;
    struct Mark {
        Key key = 0;
        int row = -1;
        qreal from = 0;  // progress when the glide started
        qreal to = 0;    // 1 for the selected row, 0 for the others
        friend bool operator==(const Mark&, const Mark&) = default;
    };

    // At rest: only the selected row has its mark, at full size.
    void settle(std::optional<Key> selected, int row);
    // A glide toward `selected` (at `row`) starts: the clock goes back to 0.
    void glideTo(std::optional<Key> selected, int row);
    // The glide's eased progress, 0 → 1 (slightly past 1 while its spring overshoots).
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
