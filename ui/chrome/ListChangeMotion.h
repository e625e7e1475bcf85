#pragma once
#include <QRectF>
#include <QtGlobal>

class QPainter;
class QPointF;

#include <unordered_map>
#include <vector>

#include "ui/chrome/Motion.h"

namespace tovra {

// How a row of items (the gallery's cards, the shelf's tiles, the paste stack's chips, the
// launcher's rows) or a grid of them (the library's cards) moves when its items change, on a
// spring (the quick one unless the owner names another): items that leave shrink about their
// centre and fade where they stood (as ghosts: they are no longer in the list, so nothing can
// click them), items that join grow in and fade in, and items that stay glide from where they
// were drawn to their new place. A change in the middle of another starts every item from
// where it is drawn: one that comes back while it fades turns around from its fade, one that
// leaves while it grows in fades from there. Only items in or next to the viewport take part,
// so a list of thousands keeps a handful of entries. Items are of one length unless the layout
// gives each its own place. Positions run along the list's axis (a grid's lines follow each
// other along it, its columns lie across it), in viewport pixels; times are milliseconds on
// the owner's clock. Plain logic; main thread.
class ListChangeMotion {
public:
    struct Layout {
        std::vector<qint64> ids;  // in order
        double origin = 0;        // viewport position of the first item's leading edge
        double extent = 0;        // length of every item along the axis (with `offsets`: the longest)
        double viewport = 0;      // length of the viewport along the axis
        // Items of different lengths: each one's leading edge from `origin`, ascending. Empty:
        // the item at row r starts at r × extent.
        std::vector<double> offsets;
        // A grid: this many items side by side on each line, `crossExtent` apart across the axis.
        int columns = 1;
        double crossExtent = 0;
        double at(int row) const {
            return origin + (offsets.empty() ? (row / columns) * extent : offsets[std::size_t(row)]);
        }
        double across(int row) const { return (row % columns) * crossExtent; }
    };
    // How an item (or a ghost) is drawn now: moved along the axis (and across it, in a grid),
    // scaled about its centre, faded.
    struct Pose {
        double shift = 0;
        double scale = 1;
        double opacity = 1;
        double crossShift = 0;
        // Moves `painter` by the shifts (across the axis on x, along it on y), scales it about
        // `centre` and multiplies its opacity.
        void apply(QPainter& painter, const QPointF& centre) const;
        // Where `rest` shows: moved by the shifts, scaled about its centre.
        QRectF drawn(const QRectF& rest) const;
        friend bool operator==(const Pose&, const Pose&) = default;
    };
    struct Ghost {
        qint64 id = 0;
        double position = 0;  // viewport position of its leading edge now
        Pose pose;
        double across = 0;    // its place across the axis
    };
    struct Moving {
        qint64 id = 0;
        int row = 0;
    };

    // `edgeScale`: the scale joining items start from and leaving ones end at (1: a plain fade).
    explicit ListChangeMotion(double edgeScale, const Spring& spring = Motion::quick())
        : edgeScale_(edgeScale), spring_(&spring) {}

    // The list went from `before` to `after` at `nowMs` (both laid out as they are drawn at that
    // moment, `before` with the motion of any earlier change still running). Answers the ids
    // that leave as ghosts; the owner keeps what it needs to draw them.
    std::vector<qint64> change(const Layout& before, const Layout& after, qint64 nowMs);
    // Everything at rest at once (Reduce Motion, a new list that replaces the old without motion).
    void clear();

    Pose pose(qint64 id, qint64 nowMs) const;
    // The ghosts still fading, placed against the list's current `origin`.
    std::vector<Ghost> ghosts(double origin, qint64 nowMs) const;
    // The items gliding to a new place, with their row (the owner draws those whose place is
    // out of view while they are still in it).
    std::vector<Moving> moving() const;
    // The rows of `layout` that the next change may turn into ghosts: those in or next to its
    // viewport and those still gliding (the owner keeps what it needs to draw them).
    std::vector<int> rowsThatMayLeave(const Layout& layout) const;
    // Drops what has settled; answers whether anything still moves.
    bool prune(qint64 nowMs);
    bool running() const { return !moves_.empty() || !joins_.empty() || !ghosts_.empty(); }
    bool isGhost(qint64 id) const { return ghosts_.contains(id); }

    // The pose functions, by spring progress (0 at the change, 1 at rest; a little over 1
    // while the spring overshoots).
    static Pose joinPose(double progress, double edgeScale);
    static Pose leavePose(double progress, double edgeScale);
    static double glide(double shift, double progress);
    // A spring's progress `elapsedMs` after a change, and how long it runs.
    static double progress(qint64 elapsedMs, const Spring& spring = Motion::quick());
    static qint64 durationMs(const Spring& spring = Motion::quick());

private:
    struct Move {
        double shift = 0;
        qint64 start = 0;
        int row = 0;
        double crossShift = 0;
    };
    // How far an item is in, 0 (gone) to 1 (at rest), is its presence; a join or a fade starts
    // from the presence the item had when it began.
    struct Join {
        qint64 start = 0;
        double from = 0;
    };
    struct GhostEntry {
        double offset = 0;  // from the list's origin
        qint64 start = 0;
        double across = 0;
        double from = 1;
    };
    double presence(const Join& join, qint64 nowMs) const;
    double presence(const GhostEntry& ghost, qint64 nowMs) const;

    double edgeScale_;
    const Spring* spring_;
    std::unordered_map<qint64, Move> moves_;
    std::unordered_map<qint64, Join> joins_;
    std::unordered_map<qint64, GhostEntry> ghosts_;
};

}  // namespace tovra
