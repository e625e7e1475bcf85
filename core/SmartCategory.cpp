/*
 * Sorts clip kinds into nine categories and supplies each category's texts. Two tables are indexed
 * by the enum's numeric value, one for the texts and one for the sets of kinds. Filtering,
 * counting and the lookup from a kind all end in the sets, so the grouping is decided in one
 * place.
 */
#include "core/SmartCategory.h"

#include <algorithm>

namespace tovra {
namespace {

struct CategoryRow {
    std::string_view raw;
    std::string_view title;
    std::string_view symbol;
};

// Row order must match the enum's declaration order: "text" is value 0 and "files" value 8. A
// swapped row still compiles but gives a category another one's texts.
constexpr std::array<CategoryRow, 9> rows{{
    {"text", "Text", "textformat"},
    {"links", "Links", "globe"},
    {"emails", "Emails", "envelope"},
    {"colors", "Colors", "paintpalette.fill"},
    {"images", "Images", "photo.fill"},
    {"videos", "Videos", "video"},
    {"code", "Code", "chevron.left.forwardslash.chevron.right"},
    {"screenshots", "Screenshots", "camera.viewfinder"},
    {"files", "Files", "doc.fill"},
}};

const CategoryRow& row(SmartCategory category) { return rows[static_cast<std::size_t>(category)]; }

}  // namespace

std::string_view rawValue(SmartCategory category) { return row(category).raw; }
std::string_view title(SmartCategory category) { return row(category).title; }
std::string_view symbolName(SmartCategory category) { return row(category).symbol; }

// The sets are built on the first call and live until the program ends, so callers may keep the
// reference. Their order must match the enum too.
const std::vector<ClipKind>& kinds(SmartCategory category) {
    static const std::array<std::vector<ClipKind>, 9> sets{{
        {ClipKind::text, ClipKind::richText},
        {ClipKind::link},
        {ClipKind::email},
        {ClipKind::color},
        {ClipKind::image, ClipKind::svg},
        {ClipKind::video},
        {ClipKind::code},
        {ClipKind::screenshot},
        {ClipKind::file},
    }};
    return sets[static_cast<std::size_t>(category)];
}

std::optional<SmartCategory> smartCategoryFromRawValue(std::string_view raw) {
    for (SmartCategory category : SmartCategories::allCases) {
        if (rawValue(category) == raw) return category;
    }
    return std::nullopt;
}

bool contains(SmartCategory category, ClipKind kind) {
    const auto& set = kinds(category);
    return std::find(set.begin(), set.end(), kind) != set.end();
}

// Tries the categories in declaration order; because no kind is in two sets, that order does not
// affect the result.
SmartCategory smartCategory(ClipKind kind) {
    for (SmartCategory category : SmartCategories::allCases) {
        if (contains(category, kind)) return category;
    }
    return SmartCategory::text;  // unreachable: the sets cover every kind
}

std::vector<Clip> filter(const std::vector<Clip>& clips, SmartCategory category) {
    std::vector<Clip> kept;
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(kept),
                 [category](const Clip& clip) { return contains(category, clip); });
    return kept;
}

std::size_t count(const std::vector<Clip>& clips, SmartCategory category) {
    return static_cast<std::size_t>(std::count_if(
        clips.begin(), clips.end(), [category](const Clip& clip) { return contains(category, clip); }));
}

namespace {

template <typename List>
CategoryCounts countsIn(const List& clips) {
    // Counts start at zero. The empty `kind` differs from every real kind, so the first clip
    // always triggers a lookup and `at` is set before use. For text, text, link there are two
    // lookups, giving counts[0] = 2 and counts[1] = 1.
    CategoryCounts counts{};
    // Clips of a kind come in runs: the category is looked up again only where the kind changes.
    std::optional<ClipKind> kind;
    std::size_t at = 0;
    for (const Clip& clip : clips) {
        if (clip.kind != kind) {
            kind = clip.kind;
            at = static_cast<std::size_t>(smartCategory(clip.kind));
        }
        ++counts[at];
    }
    return counts;
}

}  // namespace

CategoryCounts countsByCategory(const std::vector<Clip>& clips) { return countsIn(clips); }
CategoryCounts countsByCategory(const std::deque<Clip>& clips) { return countsIn(clips); }

std::vector<SmartCategory> countedCategories(const CategoryCounts& counts) {
    std::vector<SmartCategory> active;
    for (SmartCategory category : SmartCategories::allCases)
        if (counts[static_cast<std::size_t>(category)] > 0) active.push_back(category);
    return active;
}

// Counts first and then walks the categories, which is why the result follows declaration order
// and not clip order.
std::vector<SmartCategory> activeCategories(const std::vector<Clip>& clips) {
    return countedCategories(countsByCategory(clips));
}

}  // namespace tovra
