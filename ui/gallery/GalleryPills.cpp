/*
 * Builds the gallery's pills in a fixed order: widgets, history, categories, collections. Nothing
 * is kept between calls; a pill is on when the selection it carries equals the current one, so a
 * changed selection needs a new list. The overload taking clips counts them and forwards to the
 * one taking counts. The two text helpers at the end stand apart from this.
 */
#include "ui/gallery/GalleryPills.h"

#include "core/SmartCategory.h"
#include "ui/chrome/ViewText.h"

#include <algorithm>

namespace tovra {

std::vector<GalleryPill> galleryPills(const std::vector<Clip>& allClips, const std::vector<Collection>& collections,
                                      const GallerySelection& selection) {
    // The total and the category counts come from the same vector, so they describe the same set
    // of clips.
    return galleryPills(allClips.size(), countsByCategory(allClips), collections, selection);
}

std::vector<GalleryPill> galleryPills(std::size_t loaded, const CategoryCounts& counts,
                                      const std::vector<Collection>& collections, const GallerySelection& selection) {
    std::vector<GalleryPill> pills;
    // The count is nullopt, not 0, which sets a pill without a count apart from a history that is
    // empty.
    pills.push_back({.kind = GalleryPill::Kind::widgets,
                     .title = GalleryHeaderText::widgetsTitle,
                     .symbol = GalleryHeaderText::widgetsSymbol,
                     .count = std::nullopt,
                     .isOn = selection == GallerySelection::widgets(),
                     .gradient = true,
                     .selection = GallerySelection::widgets(),
                     .acceptsClipDrops = false,
                     .hasDeleteMenu = false});
    pills.push_back({.kind = GalleryPill::Kind::history,
                     .title = GalleryHeaderText::historyTitle,
                     .symbol = {},
                     .count = qint64(loaded),
                     .isOn = selection == GallerySelection::all(),
                     .gradient = false,
                     .selection = GallerySelection::all(),
                     .acceptsClipDrops = false,
                     .hasDeleteMenu = false});
    for (SmartCategory category : countedCategories(counts)) {
        // The category's enum value is its index in `counts`, so the two orders have to match.
        const std::size_t counted = counts[static_cast<std::size_t>(category)];
        const GallerySelection chosen = GallerySelection::category(category);
        pills.push_back({.kind = GalleryPill::Kind::category,
                         .title = viewText(title(category)),
                         .symbol = {},
                         .count = qint64(counted),
                         .isOn = selection == chosen,
                         .gradient = false,
                         .selection = chosen,
                         .acceptsClipDrops = false,
                         .hasDeleteMenu = false});
    }
    // Every collection gets a pill, even an empty one, in the order given. Its selection is made
    // from the id alone, so renaming a collection doesn't deselect it. These are the only pills
    // that take clip drops and have a delete menu.
    for (const Collection& collection : collections) {
        const GallerySelection chosen = GallerySelection::collection(collection.id);
        pills.push_back({.kind = GalleryPill::Kind::collection,
                         .title = QString::fromStdString(collection.name),
                         .symbol = {},
                         .count = collection.count,
                         .isOn = selection == chosen,
                         .gradient = false,
                         .selection = chosen,
                         .acceptsClipDrops = true,
                         .hasDeleteMenu = true});
    }
    return pills;
}

QString trimmedCollectionName(const QString& name) {
    // Just space and tab count as blank, so a line break at either end stays, unlike with
    // QString::trimmed().
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0, end = name.size();
    while (begin < end && blank(name[begin])) ++begin;
    while (end > begin && blank(name[end - 1])) --end;
    // Inner blanks survive. A name of three spaces moves `begin` to 3, where `end` already is, and
    // gives an empty string.
    return name.mid(begin, end - begin);
}

QString filedToastText(qint64 count) {
    // Only exactly 1 is singular: "Filed 1 clip", but "Filed 0 clips".
    return QStringLiteral("Filed %1 clip%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace tovra
