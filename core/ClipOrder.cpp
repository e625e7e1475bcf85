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

template <typename List>
ListedInsertion insertListedWhere(List& list, const std::vector<Clip>& clips, std::size_t limit,
                                  std::unordered_set<std::int64_t>* ids) {
    ListedInsertion done;
    for (const Clip& clip : clips) {
        // Listed already: by a read made after it was stored, so as it is now.
        const bool listed = ids ? ids->contains(clip.id)
                                : std::any_of(list.begin(), list.end(), [&](const Clip& c) { return c.id == clip.id; });
        if (listed) continue;
        const auto place = std::lower_bound(list.begin(), list.end(), clip, listedBefore);
        const auto row = static_cast<std::size_t>(place - list.begin());
        if (row >= limit) continue;
        // A full list gives up its last clip (one added before this one, or one of its own)
        // before the clip goes in, so it never outgrows its buffer: a larger one took a move of
        // every clip.
        if (list.size() >= limit) {
            if (ids) ids->erase(list.back().id);
            if (!done.rows.empty() && done.rows.back() == list.size() - 1) done.rows.pop_back();
            else done.cut.insert(done.cut.begin(), std::move(list.back()));
            list.pop_back();
        }
        list.insert(list.begin() + std::ptrdiff_t(row), clip);
        if (ids) ids->insert(clip.id);
        for (std::size_t& added : done.rows)
            if (added >= row) ++added;
        done.rows.insert(std::upper_bound(done.rows.begin(), done.rows.end(), row), row);
    }
    return done;
}

template ListedInsertion insertListedWhere(std::vector<Clip>&, const std::vector<Clip>&, std::size_t,
                                           std::unordered_set<std::int64_t>*);
template ListedInsertion insertListedWhere(std::deque<Clip>&, const std::vector<Clip>&, std::size_t,
                                           std::unordered_set<std::int64_t>*);

namespace {

// The vault's order of source names: NULL first, then bytes compared with ASCII letters folded.
bool nameBefore(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return !a && b;
    const auto folded = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return std::lexicographical_compare(a->begin(), a->end(), b->begin(), b->end(), [&](char x, char y) {
        return folded(static_cast<unsigned char>(x)) < folded(static_cast<unsigned char>(y));
    });
}

}  // namespace

bool countStoredSources(std::vector<SourceSummary>& sources, const std::vector<Clip>& stored) {
    bool changed = false;
    for (const Clip& clip : stored) {
        if (!clip.sourceBundleID) continue;
        changed = true;
        const auto listed = std::find_if(sources.begin(), sources.end(),
                                         [&](const SourceSummary& source) { return source.bundleID == *clip.sourceBundleID; });
        if (listed != sources.end()) {
            ++listed->count;
            continue;
        }
        const auto place = std::upper_bound(
            sources.begin(), sources.end(), clip.sourceAppName,
            [](const std::optional<std::string>& name, const SourceSummary& source) { return nameBefore(name, source.name); });
        sources.insert(place, SourceSummary{*clip.sourceBundleID, clip.sourceAppName, 1});
    }
    return changed;
}

}  // namespace tovra
