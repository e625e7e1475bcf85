#include "core/ClipOrder.h"

#include <algorithm>

namespace tovra {

bool listedBefore(const Clip& a, const Clip& b) {
    if (a.pinned != b.pinned) return a.pinned;
    if (a.capturedAt != b.capturedAt) return a.capturedAt > b.capturedAt;
    return a.id > b.id;
}

bool insertListed(std::vector<Clip>& list, const std::vector<Clip>& clips, std::size_t limit) {
    return insertListedWhere(list, clips, limit).changed();
}

ListedInsertion insertListedWhere(std::vector<Clip>& list, const std::vector<Clip>& clips, std::size_t limit) {
    ListedInsertion done;
    for (const Clip& clip : clips) {
        // Listed already: by a read made after it was stored, so as it is now.
        if (std::any_of(list.begin(), list.end(), [&](const Clip& c) { return c.id == clip.id; })) continue;
        const auto place = std::lower_bound(list.begin(), list.end(), clip, listedBefore);
        const auto row = static_cast<std::size_t>(place - list.begin());
        if (row >= limit) continue;
        list.insert(place, clip);
        for (std::size_t& added : done.rows)
            if (added >= row) ++added;
        done.rows.insert(std::upper_bound(done.rows.begin(), done.rows.end(), row), row);
        if (list.size() <= limit) continue;
        // The last clip goes: one added before this one, or one of the list's own.
        if (done.rows.back() == list.size() - 1) done.rows.pop_back();
        else done.cut.insert(done.cut.begin(), std::move(list.back()));
        list.pop_back();
    }
    return done;
}

}  // namespace tovra
