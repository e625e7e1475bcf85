#pragma once
#include <QString>

#include <optional>
#include <vector>

#include "core/Clip.h"
#include "core/GallerySelection.h"
#include "core/SmartCategory.h"

namespace tovra {

// Fixed texts and symbols of the gallery's header and pills row.
namespace GalleryHeaderText {
inline const QString searchPlaceholder = QStringLiteral("Search\u2026");
inline const QString searchSymbol = QStringLiteral("magnifyingglass");
inline const QString clearSymbol = QStringLiteral("xmark.circle.fill");
inline const QString favoritesHelp = QStringLiteral("Favorites only");
inline const QString favoritesSymbol = QStringLiteral("star.fill");
inline const QString captureHelp = QStringLiteral("Capture screenshot");
inline const QString captureSymbol = QStringLiteral("camera");
inline const QString closeHelp = QStringLiteral("Close");
inline const QString closeSymbol = QStringLiteral("xmark");
inline const QString widgetsTitle = QStringLiteral("Widgets");
inline const QString widgetsSymbol = QStringLiteral("square.grid.2x2.fill");
inline const QString historyTitle = QStringLiteral("History");
inline const QString deleteCollection = QStringLiteral("Delete Collection");
inline const QString newCollectionHelp = QStringLiteral("New collection");
inline const QString newCollectionSymbol = QStringLiteral("plus");
inline const QString newCollectionPlaceholder = QStringLiteral("Name");
}  // namespace GalleryHeaderText

// One capsule of the pills row.
struct GalleryPill {
    enum class Kind { widgets, history, category, collection };
    Kind kind;
    QString title;
    QString symbol;              // only the widgets pill has one
    std::optional<qint64> count;  // every pill but widgets, shown also when 0
    bool isOn = false;
    bool gradient = false;       // the on-highlight: accent gradient (widgets) or white
    GallerySelection selection;  // what choosing the pill selects
    bool acceptsClipDrops = false;  // collection pills file dropped clips
    bool hasDeleteMenu = false;     // collection pills offer "Delete Collection"
};

// The pills row: Widgets, History with the loaded count, one pill per category that has loaded
// clips (fixed order, counted over the loaded clips so they follow the search but not the star),
// one per collection with its stored count. Exactly one pill is on unless the selection names
// a collection that is gone.
std::vector<GalleryPill> galleryPills(const std::vector<Clip>& allClips, const std::vector<Collection>& collections,
                                      const GallerySelection& selection);
// The same from the number of loaded clips and their counts by category, kept as the list
// changes instead of counted over it again.
std::vector<GalleryPill> galleryPills(std::size_t loaded, const CategoryCounts& counts,
                                      const std::vector<Collection>& collections, const GallerySelection& selection);

// The collection name as it is created: spaces and tabs trimmed from both ends, line breaks kept.
QString trimmedCollectionName(const QString& name);

// "Filed 1 clip", "Filed 3 clips".
QString filedToastText(qint64 count);

}  // namespace tovra
