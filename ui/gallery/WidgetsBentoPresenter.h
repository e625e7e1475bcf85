#pragma once
#include <QFuture>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Clip.h"
#include "core/ClipOrder.h"
#include "core/SmartCategory.h"
#include "ui/clip/ClipCard.h"

namespace tovra {

class ClipboardController;

// The dashboard's fixed sizes, in device-independent pixels.
namespace WidgetsBentoLayout {
inline constexpr int padding = 18;
inline constexpr int sectionSpacing = 20;
inline constexpr int sectionInnerSpacing = 10;
inline constexpr int headerSpacing = 6;
inline constexpr int headerTextSize = 13;
inline constexpr int badgeTextSize = 11;
inline constexpr int badgeHorizontal = 7, badgeVertical = 2;
inline constexpr double badgeFillOpacity = 0.06;
inline constexpr int favoriteSpacing = 12;
inline constexpr int favoriteHeight = 196;
inline constexpr int paletteSpacing = 8;
inline constexpr int gridMinimumColumn = 168;
inline constexpr int gridSpacing = 12;
inline constexpr int hintSpacing = 10;
inline constexpr int hintHorizontal = 14;
inline constexpr int hintMinimumHeight = 84;
inline constexpr int hintCircle = 32;
inline constexpr int hintSymbolSize = 15;
inline constexpr double hintSymbolOpacity = 0.8;
inline constexpr qreal hintRadius = 12;
inline constexpr double hintFillOpacity = 0.04, hintBorderOpacity = 0.06;
inline constexpr int revealOffset = 14;
inline constexpr int revealStepMs = 60;
}  // namespace WidgetsBentoLayout

// One section of the dashboard as it is drawn.
struct BentoSection {
    enum class Kind { favorite, palette, byType };
    Kind kind;
    QString title;
    QString symbol;
    std::optional<int> count;  // the badge; none for "By type"
    int index;                 // its place in the reveal order, fixed per kind
    bool operator==(const BentoSection&) const = default;
};

// One "By type" tile: the category, how many clips of the list it contains and the first of
// them's preview (a tile shows no more, and the list may hold thousands).
struct BentoTypeTile {
    SmartCategory category;
    std::size_t count = 0;
    std::string preview;
    bool operator==(const BentoTypeTile&) const = default;
};

namespace WidgetsBentoText {
inline const QString hintText =
    QStringLiteral("Tap the star on any card and it lives here \u2014 your hand-picked set.");
inline const QString hintSymbol = QStringLiteral("star");
}  // namespace WidgetsBentoText

// Where the favourites come from: the controller's pinned-only query in the program; tests
// put a seam here that holds answers.
using BentoFavoritesLoad = std::function<QFuture<std::vector<Clip>>()>;

// What the dashboard shows of the gallery's list, derived once per list: it keeps no copy of
// the list (up to 5,000 clips, which every copy stored would copy again), only its colour
// clips and its type tiles.
struct BentoListSummary {
    std::size_t listed = 0;
    std::vector<Clip> colors;  // in list order (equal colours each keep their chip)
    std::vector<BentoTypeTile> tiles;
    bool operator==(const BentoListSummary&) const = default;

    template <typename List>
    static BentoListSummary of(const List& clips);
    // Becomes the summary of `clips`, the list this one sums up made over by `change`: read from
    // the clips that came and went and the list's head down to the last of them, not from the
    // whole list (a copy stored goes in near the top of 5,000). True when its colours changed.
    template <typename List>
    bool take(const List& clips, const ListedInsertion& change);
};

// What the widgets dashboard shows: the favourites it loads itself, and the palette and type
// tiles summed up from the gallery's list. The favourites reload whenever the controller's
// recent clips change, but for clips only stored (never pinned); an answer applies only while
// its load is the newest one started, so a slow older answer never replaces a newer list.
// Main thread only.
class WidgetsBentoPresenter final : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        std::vector<Clip> allClips;
        std::vector<Collection> collections;
        std::function<void(SmartCategory)> onSelectCategory;
        std::function<void()> onClose;
        BentoFavoritesLoad favorites;  // empty: the controller's query
    };

    WidgetsBentoPresenter(ClipboardController& controller, Inputs inputs, QObject* parent = nullptr);

    // The dashboard came on screen: the first favourites load; the sections reveal.
    void appear();
    bool appeared() const { return appeared_; }
    // The gallery is closing: nothing more is loaded.
    void disappear();

    // The gallery reloaded its list or its collections.
    void setAllClips(const std::vector<Clip>& clips);
    void setAllClips(const std::deque<Clip>& clips);
    // Clips stored went into the gallery's list (`clips` now) as `change` tells.
    void insertClips(const std::deque<Clip>& clips, const ListedInsertion& change);
    void setCollections(std::vector<Collection> collections);

    // How many clips the gallery's list holds.
    std::size_t listed() const { return list_.listed; }
    const std::vector<Collection>& collections() const { return inputs_.collections; }
    const std::vector<Clip>& pinned() const { return pinned_; }
    std::uint64_t favoritesLoadsStarted() const { return token_; }
    // Whether the newest favourites load has answered.
    bool favoritesLoaded() const { return answered_ == token_ && token_ > 0; }

    // Colour clips of the list, in list order (equal colours each keep their chip), and a
    // number that changes whenever they do.
    const std::vector<Clip>& palette() const { return list_.colors; }
    std::uint64_t paletteRevision() const { return paletteRevision_; }
    const std::vector<BentoTypeTile>& typeTiles() const { return list_.tiles; }
    std::vector<BentoSection> sections() const;

    // A favourite card's actions: a click closes the gallery, then pastes; copy, favourite
    // and delete go to the controller; "Add to Collection" files it through the controller.
    ClipCardActions favoriteActions(const Clip& clip) const;
    // A type tile was pressed.
    void selectCategory(SmartCategory category) const;

signals:
    void pinnedChanged();
    void listChanged();

private:
    void setList(BentoListSummary list);
    void loadFavorites();

    ClipboardController& controller_;
    Inputs inputs_;  // but its list, summed up in list_ and dropped
    BentoListSummary list_;
    std::uint64_t paletteRevision_ = 0;
    std::vector<Clip> pinned_;
    bool appeared_ = false;
    std::uint64_t token_ = 0;
    std::uint64_t answered_ = 0;
};

}  // namespace tovra
