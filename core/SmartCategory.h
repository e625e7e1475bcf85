#pragma once
#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Clip.h"
#include "core/ClipKind.h"

namespace tovra {

// The one grouping of clip kinds that every surface narrows a list by. Declaration order is
// the order every surface lists the categories in. Never stored anywhere.
enum class SmartCategory { text, links, emails, colors, images, videos, code, screenshots, files };

namespace SmartCategories {
inline constexpr std::array<SmartCategory, 9> allCases{
    SmartCategory::text,   SmartCategory::links, SmartCategory::emails,
    SmartCategory::colors, SmartCategory::images, SmartCategory::videos,
    SmartCategory::code,   SmartCategory::screenshots, SmartCategory::files};
}  // namespace SmartCategories

// The identifier ("text", "links", …); also the category's identity in lists.
std::string_view rawValue(SmartCategory category);
inline std::string_view id(SmartCategory category) { return rawValue(category); }
// Display title, the same on every surface ("Text", "Links", …).
std::string_view title(SmartCategory category);
// The category's own symbol (filled variants for images, colours and files).
std::string_view symbolName(SmartCategory category);
// The clip kinds the category covers; the nine sets are disjoint and cover every kind.
const std::vector<ClipKind>& kinds(SmartCategory category);

// Exact, case-sensitive match of a whole identifier; anything else is absent.
std::optional<SmartCategory> smartCategoryFromRawValue(std::string_view raw);

// The one category that covers a kind.
SmartCategory smartCategory(ClipKind kind);

bool contains(SmartCategory category, ClipKind kind);
inline bool contains(SmartCategory category, const Clip& clip) { return contains(category, clip.kind); }

// The clips of `clips` the category contains, in list order.
std::vector<Clip> filter(const std::vector<Clip>& clips, SmartCategory category);
// How many clips of `clips` the category contains.
std::size_t count(const std::vector<Clip>& clips, SmartCategory category);
// How many clips of `clips` each category contains, indexed by the category, in one pass
// over them.
using CategoryCounts = std::array<std::size_t, SmartCategories::allCases.size()>;
CategoryCounts countsByCategory(const std::vector<Clip>& clips);
CategoryCounts countsByCategory(const std::deque<Clip>& clips);
// The categories, in declaration order, whose count is above 0.
std::vector<SmartCategory> countedCategories(const CategoryCounts& counts);

// The categories, in declaration order, that contain at least one clip of `clips`; independent
// of the list's order, empty for an empty list.
std::vector<SmartCategory> activeCategories(const std::vector<Clip>& clips);

}  // namespace tovra

template <>
struct std::hash<tovra::SmartCategory> {
    std::size_t operator()(tovra::SmartCategory category) const noexcept {
        return std::hash<std::string_view>{}(tovra::rawValue(category));
    }
};
