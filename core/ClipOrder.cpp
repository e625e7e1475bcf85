#include "core/ClipOrder.h"

#include <algorithm>

namespace tovra {

bool listedBefore(const Clip& a, const Clip& b) {
    if (a.pinned != b.pinned) return a.pinned;
    if (a.capturedAt != b.capturedAt) return a.capturedAt > b.capturedAt;
    return a.id > b.id;
}

bool insertListed(std::vector<Clip>& list, const std::vector<Clip>& clips, std::size_t limit) {
    bool changed = false;
    for (const Clip& clip : clips) {
        // Listed already: by a read made after it was stored, so as it is now.
        if (std::any_of(list.begin(), list.end(), [&](const Clip& c) { return c.id == clip.id; })) continue;
        const auto place = std::lower_bound(list.begin(), list.end(), clip, listedBefore);
        if (static_cast<std::size_t>(place - list.begin()) >= limit) continue;
        list.insert(place, clip);
        if (list.size() > limit) list.pop_back();
        changed = true;
    }
    return changed;
}

}  // namespace tovra
