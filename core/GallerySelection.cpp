/*
 * Holds one gallery choice as a case plus a payload that counts only for its own case. The
 * factories set the case and its payload together, and the accessors, the filter, equality and the
 * hash look at case_ before they use a payload, so the defaults left in the other fields have no
 * effect. Both shown overloads run the same private template.
 */
#include "core/GallerySelection.h"

#include <algorithm>

namespace tovra {

GallerySelection GallerySelection::category(SmartCategory category) {
    GallerySelection selection(Case::category);
    selection.category_ = category;
    return selection;
}

GallerySelection GallerySelection::collection(std::int64_t collectionID) {
    GallerySelection selection(Case::collection);
    selection.collectionID_ = collectionID;
    return selection;
}

std::optional<SmartCategory> GallerySelection::smartCategory() const {
    if (case_ != Case::category) return std::nullopt;
    return category_;
}

std::optional<std::int64_t> GallerySelection::collectionID() const {
    if (case_ != Case::collection) return std::nullopt;
    return collectionID_;
}

bool GallerySelection::matches(const Clip& clip) const {
    switch (case_) {
    case Case::widgets: return false;
    case Case::all: return true;
    case Case::category: return contains(category_, clip);
    case Case::collection: return clip.collectionID == collectionID_;
    }
    return false;
}

template <typename List>
std::vector<Clip> GallerySelection::shownOf(const List& loaded, bool favoritesOnly) const {
    std::vector<Clip> strip;
    std::copy_if(loaded.begin(), loaded.end(), std::back_inserter(strip), [&](const Clip& clip) {
        // For widgets, matches is false for every clip, so the strip is empty whatever
        // favoritesOnly says.
        return matches(clip) && (!favoritesOnly || clip.pinned);
    });
    return strip;
}

std::vector<Clip> GallerySelection::shown(const std::vector<Clip>& loaded, bool favoritesOnly) const {
    return shownOf(loaded, favoritesOnly);
}

std::vector<Clip> GallerySelection::shown(const std::deque<Clip>& loaded, bool favoritesOnly) const {
    return shownOf(loaded, favoritesOnly);
}

bool operator==(const GallerySelection& a, const GallerySelection& b) {
    if (a.case_ != b.case_) return false;
    switch (a.case_) {
    case GallerySelection::Case::category: return a.category_ == b.category_;
    case GallerySelection::Case::collection: return a.collectionID_ == b.collectionID_;
    // widgets and all carry no payload, so the same case is enough.
    default: return true;
    }
}

std::size_t GallerySelection::hash() const noexcept {
    std::size_t seed = std::hash<int>{}(static_cast<int>(case_));
    // Hashes only what equality compares. The payload is mixed into the case's hash, so a category
    // and a collection with the same number start from different ordinals, 2 and 3.
    auto combine = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    if (case_ == Case::category) combine(std::hash<SmartCategory>{}(category_));
    if (case_ == Case::collection) combine(std::hash<std::int64_t>{}(collectionID_));
    return seed;
}

}  // namespace tovra
