/*
 * Turns two layouts of a list into timed motion. A change first works out where items near the
 * viewport are drawn at that moment, running motion included, then records glides, joins and
 * ghosts that start from there. Nothing is stepped between changes: poses are computed from each
 * entry's start time and the time passed in, so all calls need one clock. Settled entries stay
 * until a prune, a clear or a later change drops them, so the owner has to prune for the motion to
 * be reported as over.
 */
#include "ui/chrome/ListChangeMotion.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tovra {

namespace {

// An id that occurs twice keeps its first row, since emplace leaves an existing entry alone.
std::unordered_map<qint64, int> rowsByID(const std::vector<qint64>& ids) {
    std::unordered_map<qint64, int> rows;
    rows.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) rows.emplace(ids[i], int(i));
    return rows;
}

// Whether an item whose leading edge is at `position` is in the viewport or the item's length
// next to it.
bool nearView(const ListChangeMotion::Layout& layout, double position) {
    // With extent 100 and viewport 500 this holds for positions strictly between -200 and 600.
    return position + layout.extent > -layout.extent && position < layout.viewport + layout.extent;
}

// The rows of `layout` that are near its viewport, as [first, last).
std::pair<int, int> nearRows(const ListChangeMotion::Layout& layout) {
    const int count = int(layout.ids.size());
    if (layout.extent <= 0 || count == 0) return {0, 0};
    if (layout.columns > 1) {
        // Whole lines of the grid.
        const int lines = (count + layout.columns - 1) / layout.columns;
        const int first = int(std::floor((-2 * layout.extent - layout.origin) / layout.extent));
        const int last = int(std::ceil((layout.viewport + layout.extent - layout.origin) / layout.extent)) + 1;
        // Lines become rows here, and the end is capped because the last line may be partly
        // filled: 10 items in 4 columns make 3 lines, whose end of 12 becomes 10.
        return {std::clamp(first, 0, lines) * layout.columns, std::min(std::clamp(last, 0, lines) * layout.columns, count)};
    }
    if (!layout.offsets.empty()) {
        const auto& offsets = layout.offsets;
        // The search needs ascending offsets. It finds the first item starting past the edge, so
        // the result steps back one to take in the item that starts at or before it.
        const auto firstAt = std::upper_bound(offsets.begin(), offsets.end(), -2 * layout.extent - layout.origin);
        const auto lastAt = std::upper_bound(offsets.begin(), offsets.end(), layout.viewport + layout.extent - layout.origin);
        return {std::clamp(int(firstAt - offsets.begin()) - 1, 0, count), std::clamp(int(lastAt - offsets.begin()) + 1, 0, count)};
    }
    // The range is a little wider than nearView: with origin -1000, extent 100, viewport 500 and
    // 100 items it is [8, 17), while only rows 9 to 15 pass nearView.
    const int first = int(std::floor((-2 * layout.extent - layout.origin) / layout.extent));
    const int last = int(std::ceil((layout.viewport + layout.extent - layout.origin) / layout.extent)) + 1;
    return {std::clamp(first, 0, count), std::clamp(last, 0, count)};
}

}  // namespace

void ListChangeMotion::Pose::apply(QPainter& painter, const QPointF& centre) const {
    // A point goes through these in reverse: `centre` moves to the origin, is scaled there, then
    // lands at its shifted place. The changes stay on the painter, so the caller saves and
    // restores it.
    painter.translate(centre.x() + crossShift, centre.y() + shift);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.setOpacity(painter.opacity() * opacity);
}

QRectF ListChangeMotion::Pose::drawn(const QRectF& rest) const {
    const QRectF moved = rest.translated(crossShift, shift);
    const QPointF centre = moved.center();
    const QSizeF size = moved.size() * scale;
    return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

double ListChangeMotion::progress(qint64 elapsedMs, const Spring& spring) {
    if (elapsedMs <= 0) return 0;
    // Exactly 1 from here on, so a glide ends with no remainder, and prune can drop the entry at
    // this same age without a visible jump.
    if (elapsedMs >= durationMs(spring)) return 1;
    return spring.position(double(elapsedMs) / 1000.0);
}

qint64 ListChangeMotion::durationMs(const Spring& spring) { return spring.settlingDuration().count(); }

ListChangeMotion::Pose ListChangeMotion::joinPose(double progress, double edgeScale) {
    // Scale follows the spring's overshoot while opacity is clamped: from edge scale 0.8, progress
    // 1.05 gives scale 1.01 and opacity 1.
    return {.shift = 0, .scale = edgeScale + (1 - edgeScale) * progress, .opacity = std::clamp(progress, 0.0, 1.0)};
}

ListChangeMotion::Pose ListChangeMotion::leavePose(double progress, double edgeScale) {
    // Mirrors joinPose: progress 1 - p here gives the pose of joinPose at p, so an item can switch
    // between fading and growing without a jump.
    return {.shift = 0, .scale = 1 - (1 - edgeScale) * progress, .opacity = std::clamp(1 - progress, 0.0, 1.0)};
}

double ListChangeMotion::glide(double shift, double progress) { return shift * (1 - progress); }

double ListChangeMotion::presence(const Join& join, qint64 nowMs) const {
    // An item that starts 0.4 in is at 0.7 when the spring is halfway; as a ghost starting from
    // 0.4 it would be at 0.2.
    return join.from + (1 - join.from) * progress(nowMs - join.start, *spring_);
}

double ListChangeMotion::presence(const GhostEntry& ghost, qint64 nowMs) const {
    return ghost.from * (1 - progress(nowMs - ghost.start, *spring_));
}

std::vector<qint64> ListChangeMotion::change(const Layout& before, const Layout& after, qint64 nowMs) {
    if (before.extent <= 0 || after.extent <= 0) {
        clear();
        return {};
    }
    const auto beforeRows = rowsByID(before.ids);
    const auto afterRows = rowsByID(after.ids);

    // Where the items near the viewport were drawn just now, running glides included.
    struct Place {
        double along = 0;
        double across = 0;
    };
    std::unordered_map<qint64, Place> drawn;
    const auto drawnAt = [&](qint64 id, int row) {
        // Reads the old moves_ and joins_, so every position has to be collected before those maps
        // are altered below.
        const Pose now = pose(id, nowMs);
        const double position = before.at(row) + now.shift;
        if (nearView(before, position)) drawn[id] = Place{position, before.across(row) + now.crossShift};
    };
    const auto [beforeFirst, beforeLast] = nearRows(before);
    for (int row = beforeFirst; row < beforeLast; ++row) drawnAt(before.ids[std::size_t(row)], row);
    // A gliding item can be in view while its row at rest lies outside the near range, so the
    // glides are looked up as well.
    for (const auto& [id, move] : moves_) {
        if (const auto found = beforeRows.find(id); found != beforeRows.end()) drawnAt(id, found->second);
    }

    std::vector<qint64> left;
    for (const auto& [id, place] : drawn) {
        if (afterRows.contains(id)) continue;
        // It fades from as far in as it was: one still growing in does not flash to full.
        const auto joining = joins_.find(id);
        const double from = joining == joins_.end() ? 1 : std::clamp(presence(joining->second, nowMs), 0.0, 1.0);
        // Stored relative to the new origin, so that ghosts() can add the current origin and the
        // ghost scrolls along with the list.
        ghosts_[id] = GhostEntry{place.along - after.origin, nowMs, place.across, from};
        left.push_back(id);
    }
    // An item that comes back while it fades turns around where it is drawn, as far in as it is.
    struct Returning {
        Place place;
        double presence;
    };
    std::unordered_map<qint64, Returning> returning;
    std::erase_if(ghosts_, [&](const auto& entry) {
        if (!afterRows.contains(entry.first)) return false;
        returning[entry.first] = {Place{before.origin + entry.second.offset, entry.second.across},
                                  std::clamp(presence(entry.second, nowMs), 0.0, 1.0)};
        return true;
    });
    std::erase_if(joins_, [&](const auto& entry) { return !afterRows.contains(entry.first); });

    std::unordered_map<qint64, Move> moves;
    const auto glideFrom = [&](qint64 id, int row, Place from) {
        const double shift = from.along - after.at(row);
        const double crossShift = from.across - after.across(row);
        // A difference under half a pixel both ways gets no glide. An item drawn 25 pixels from an
        // unchanged place starts a new glide of 25 now.
        if (std::abs(shift) >= 0.5 || std::abs(crossShift) >= 0.5) moves[id] = Move{shift, nowMs, row, crossShift};
    };
    const auto place = [&](qint64 id, int row) {
        // The three passes below can reach the same id; the first glide recorded stands.
        if (moves.contains(id)) return;
        const auto old = beforeRows.find(id);
        if (old == beforeRows.end()) {
            if (const auto back = returning.find(id); back != returning.end()) {
                joins_[id] = Join{nowMs, back->second.presence};
                glideFrom(id, row, back->second.place);
                return;
            }
            // An item new to the list but out of sight gets no entry and simply appears at rest.
            if (nearView(after, after.at(row)) && !joins_.contains(id)) joins_[id] = Join{nowMs, 0};
            return;
        }
        const auto seen = drawn.find(id);
        // An item that was out of sight comes in from just beyond the edge on its side.
        glideFrom(id, row,
                  seen != drawn.end()
                      ? seen->second
                      : Place{std::clamp(before.at(old->second), -after.extent, after.viewport), before.across(old->second)});
    };
    const auto [afterFirst, afterLast] = nearRows(after);
    for (int row = afterFirst; row < afterLast; ++row) place(after.ids[std::size_t(row)], row);
    // Items seen before may now belong outside the near range and still have to glide out; the
    // same goes for returning ones in the next loop.
    for (const auto& [id, seen] : drawn) {
        if (const auto found = afterRows.find(id); found != afterRows.end()) place(id, found->second);
    }
    for (const auto& [id, back] : returning) place(id, afterRows.at(id));
    // Replaces every old glide: what remained of one is already part of the new shift. Joins of
    // items that stay keep their own start.
    moves_ = std::move(moves);
    return left;
}

void ListChangeMotion::clear() {
    moves_.clear();
    joins_.clear();
    ghosts_.clear();
}

ListChangeMotion::Pose ListChangeMotion::pose(qint64 id, qint64 nowMs) const {
    // An id without entries gets the pose at rest. Ghosts are not consulted here; their poses come
    // from ghosts().
    Pose pose;
    if (const auto move = moves_.find(id); move != moves_.end()) {
        const double moved = progress(nowMs - move->second.start, *spring_);
        pose.shift = glide(move->second.shift, moved);
        pose.crossShift = glide(move->second.crossShift, moved);
    }
    if (const auto join = joins_.find(id); join != joins_.end()) {
        const Pose joining = joinPose(presence(join->second, nowMs), edgeScale_);
        pose.scale = joining.scale;
        pose.opacity = joining.opacity;
    }
    return pose;
}

std::vector<ListChangeMotion::Ghost> ListChangeMotion::ghosts(double origin, qint64 nowMs) const {
    std::vector<Ghost> out;
    for (const auto& [id, ghost] : ghosts_) {
        const Pose pose = leavePose(1 - presence(ghost, nowMs), edgeScale_);
        // An overshooting spring takes presence below 0 before the entry is due for pruning, and
        // nothing is left to draw then.
        if (pose.opacity <= 0) continue;
        out.push_back(Ghost{id, origin + ghost.offset, pose, ghost.across});
    }
    return out;
}

std::vector<ListChangeMotion::Moving> ListChangeMotion::moving() const {
    std::vector<Moving> out;
    out.reserve(moves_.size());
    for (const auto& [id, move] : moves_) out.push_back(Moving{id, move.row});
    return out;
}

std::vector<int> ListChangeMotion::rowsThatMayLeave(const Layout& layout) const {
    const auto [first, last] = nearRows(layout);
    std::vector<int> rows;
    rows.reserve(std::size_t(std::max(0, last - first)) + moves_.size());
    for (int row = first; row < last; ++row) rows.push_back(row);
    // Rows date from the last change, so `layout` must hold the same items in the same order. A
    // row both near and gliding is listed twice.
    for (const auto& [id, move] : moves_) rows.push_back(move.row);
    return rows;
}

bool ListChangeMotion::prune(qint64 nowMs) {
    const qint64 duration = durationMs(*spring_);
    std::erase_if(moves_, [&](const auto& entry) { return nowMs - entry.second.start >= duration; });
    std::erase_if(joins_, [&](const auto& entry) { return nowMs - entry.second.start >= duration; });
    std::erase_if(ghosts_, [&](const auto& entry) { return nowMs - entry.second.start >= duration; });
    return running();
}

}  // namespace tovra
