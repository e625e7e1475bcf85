#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <vector>

#include "core/Clip.h"

namespace tovra {

// The order of every list of clips: pinned clips first, then the latest capture, then the
// higher id (the later insertion).
bool listedBefore(const Clip& a, const Clip& b);

// Adds clips to a list kept in that order, each where reading the list again would show it:
// a clip the list holds already (by id) stays as it is, and a list that holds `limit` clips
// keeps only its first `limit` (a clip that would come after them is left out). True when the
// list changed.
bool insertListed(std::vector<Clip>& list, const std::vector<Clip>& clips, std::size_t limit);

// What insertListed changed, so a copy of the list can follow without comparing the two: the
// list afterwards is the one before without the clips of `cut` (its last ones), with the added
// clips at `rows`.
struct ListedInsertion {
    std::vector<std::size_t> rows;  // where the added clips are now, ascending
    std::vector<Clip> cut;          // the clips of the list before cut off its tail, in list order
    bool changed() const { return !rows.empty(); }
};

// Whether `change` may have made `after` of `before`: the lengths agree and `before`'s tail is
// the clips cut. A cheap check, not a comparison of the lists: the caller knows which list
// `before` holds.
template <typename Before, typename After>
bool insertionFits(const Before& before, const After& after, const ListedInsertion& change) {
    if (change.cut.size() > before.size() || before.size() - change.cut.size() + change.rows.size() != after.size())
        return false;
    if (!change.rows.empty() && change.rows.back() >= after.size()) return false;
    const std::size_t kept = before.size() - change.cut.size();
    for (std::size_t i = 0; i < change.cut.size(); ++i)
        if (before[kept + i].id != change.cut[i].id) return false;
    return true;
}
// `ids`, when given, holds the ids of `list` and is kept so: the list is not searched for the
// clips it holds already (5,000 clips for each copy stored). A list kept in a deque takes a clip
// at its head without moving the others.
template <typename List>
ListedInsertion insertListedWhere(List& list, const std::vector<Clip>& clips, std::size_t limit,
                                  std::unordered_set<std::int64_t>* ids = nullptr);
extern template ListedInsertion insertListedWhere(std::vector<Clip>&, const std::vector<Clip>&, std::size_t,
                                                  std::unordered_set<std::int64_t>*);
extern template ListedInsertion insertListedWhere(std::deque<Clip>&, const std::vector<Clip>&, std::size_t,
                                                  std::unordered_set<std::int64_t>*);

// Counts clips just stored in a list of source applications kept in the vault's order (by
// name, letters compared without case, no name first): a listed source counts each of its clips
// once more, an unlisted one joins where a read would list it. Clips with no source are in none.
// True when the list changed.
bool countStoredSources(std::vector<SourceSummary>& sources, const std::vector<Clip>& stored);

}  // namespace tovra
