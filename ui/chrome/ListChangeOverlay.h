#pragma once
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QWidget>

#include <unordered_map>
#include <vector>

#include "ui/chrome/ListChangeMotion.h"

namespace tovra {

// A list view's ListChangeMotion with what the view draws over itself while it runs: the items
// that left, kept as `Drawn` (what drawing one takes once the list no longer holds it), fading
// where they stood under the others, and the items gliding in from beyond the viewport's
// edge, whose own places are out of view so that the list itself skips them. Main thread.
template <typename Drawn>
class ListChangeOverlay {
public:
    using Layout = ListChangeMotion::Layout;
    using Pose = ListChangeMotion::Pose;
    using Moving = ListChangeMotion::Moving;
    // An item that left, as it is drawn now.
    struct Leaving {
        qint64 id = 0;
        QRectF rect;  // where it stood, unposed
        Pose pose;
        const Drawn* drawn = nullptr;
        // The rectangle it covers on screen (what a click on it meets).
        QRectF shown() const { return pose.drawn(rect); }
    };

    explicit ListChangeOverlay(double edgeScale, const Spring& spring = Motion::quick()) : motion_(edgeScale, spring) {}

    bool running() const { return motion_.running(); }
    Pose pose(qint64 id, qint64 nowMs) const { return motion_.pose(id, nowMs); }
    std::vector<Moving> moving() const { return motion_.moving(); }
    std::vector<int> rowsThatMayLeave(const Layout& layout) const { return motion_.rowsThatMayLeave(layout); }
    // What the items still fading hold.
    const std::unordered_map<qint64, Drawn>& leaving() const { return leaving_; }

    // The list went from `before` to `after` (see ListChangeMotion::change); an item that leaves
    // is drawn from what `drawn` holds for it, and not at all when it holds nothing.
    void change(const Layout& before, const Layout& after, qint64 nowMs, const std::unordered_map<qint64, Drawn>& drawn) {
        for (qint64 id : motion_.change(before, after, nowMs)) {
            if (const auto found = drawn.find(id); found != drawn.end()) leaving_.insert_or_assign(id, found->second);
        }
        forgetFaded();
    }
    // Everything at rest at once.
    void clear() {
        motion_.clear();
        leaving_.clear();
    }
    // Drops what has settled; answers whether anything still moves.
    bool prune(qint64 nowMs) {
        const bool moving = motion_.prune(nowMs);
        forgetFaded();
        return moving;
    }

    // The items that left and still show, placed against the list's current `origin`;
    // `restOf(ghost, drawn)` answers the rectangle an item stood in.
    template <typename RestOf>
    std::vector<Leaving> leavingItems(double origin, qint64 nowMs, RestOf restOf) const {
        std::vector<Leaving> out;
        for (const ListChangeMotion::Ghost& ghost : motion_.ghosts(origin, nowMs)) {
            const auto found = leaving_.find(ghost.id);
            if (found == leaving_.end()) continue;
            out.push_back(Leaving{ghost.id, QRectF(restOf(ghost, found->second)), ghost.pose, &found->second});
        }
        return out;
    }

    // Draws the `items` that meet `area`, each posed about its centre: `paint(rect, drawn)`
    // draws one at rest in `rect`.
    template <typename Paint>
    static void paintLeaving(QPainter& painter, const QRect& area, const std::vector<Leaving>& items, Paint paint) {
        for (const Leaving& item : items) {
            if (!item.rect.intersects(area)) continue;
            painter.save();
            item.pose.apply(painter, item.rect.center());
            paint(item.rect, *item.drawn);
            painter.restore();
        }
    }

    // Draws the items gliding in from beyond the edge of `area`: `placeOf(row)` is a row's place
    // at rest (invalid when the row is gone), `drawnAt(moving, place)` where it shows now, and
    // `paint(row, place)` draws the row as the list would at its place.
    template <typename PlaceOf, typename DrawnAt, typename Paint>
    void paintArriving(const QRect& area, PlaceOf placeOf, DrawnAt drawnAt, Paint paint) const {
        for (const Moving& moving : motion_.moving()) {
            const QRect place = placeOf(moving.row);
            if (!place.isValid() || place.intersects(area)) continue;
            if (!drawnAt(moving, place).intersects(area)) continue;
            paint(moving.row, place);
        }
    }

    // A frame of the list on `viewport`: `paintList()` draws the list itself; while anything
    // moves, `paintOver(painter, true)` draws first (the items that left, under the others)
    // and `paintOver(painter, false)` after it (the items gliding in, over them).
    template <typename PaintList, typename PaintOver>
    void paintFrame(QWidget& viewport, PaintList paintList, PaintOver paintOver) const {
        if (!running()) {
            paintList();
            return;
        }
        {
            QPainter painter(&viewport);
            paintOver(painter, true);
        }
        paintList();
        QPainter painter(&viewport);
        paintOver(painter, false);
    }

private:
    void forgetFaded() {
        std::erase_if(leaving_, [this](const auto& entry) { return !motion_.isGhost(entry.first); });
    }

    ListChangeMotion motion_;
    std::unordered_map<qint64, Drawn> leaving_;
};

}  // namespace tovra
