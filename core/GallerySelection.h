#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "core/Clip.h"
#include "core/SmartCategory.h"

namespace tovra {

// What the notch gallery's card strip shows: the widgets dashboard, every loaded clip, one
// smart category or one collection. Lives only in the gallery view's state; a new gallery
// starts with `all`.
class GallerySelection {
public:
    // Declaration order is the ordinal that hashing feeds first.
    enum class Case { widgets, all, category, collection };

    static GallerySelection widgets() { return GallerySelection(Case::widgets); }
    static GallerySelection all() { return GallerySelection(Case::all); }
    static GallerySelection category(SmartCategory category);
    static GallerySelection collection(std::int64_t collectionID);

    Case which() const { return case_; }
    // The payload of a category selection, else absent.
    std::optional<SmartCategory> smartCategory() const;
    // The payload of a collection selection, else absent.
    std::optional<std::int64_t> collectionID() const;

    // Whether the card strip shows `clip` before the "Favorites only" switch: every clip for
    // `all`, the category's clips, the clips of the collection (a clip without a collection
    // matches none), nothing for `widgets`.
    bool matches(const Clip& clip) const;
    // The clips of the card strip, in the loaded order; with `favoritesOnly` only pinned ones.
    std::vector<Clip> shown(const std::vector<Clip>& loaded, bool favoritesOnly) const;
    std::vector<Clip> shown(const std::deque<Clip>& loaded, bool favoritesOnly) const;

    // Same case and equal payload; different cases never compare equal.
    friend bool operator==(const GallerySelection& a, const GallerySelection& b);

    // Consistent with equality: the case's ordinal, then the payload.
    std::size_t hash() const noexcept;

private:
    template <typename List>
    std::vector<Clip> shownOf(const List& loaded, bool favoritesOnly) const;
    explicit GallerySelection(Case which) : case_(which) {}

    Case case_;
    SmartCategory category_ = SmartCategory::text;
    std::int64_t collectionID_ = 0;
};

}  // namespace tovra

template <>
struct std::hash<tovra::GallerySelection> {
    std::size_t operator()(const tovra::GallerySelection& selection) const noexcept { return selection.hash(); }
};
