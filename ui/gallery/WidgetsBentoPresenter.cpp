/*
 * Reduces the gallery's clip list to colour chips and per-category tiles, keeps the pinned clips
 * beside them, and turns both into the sections the widgets page draws. A whole list is summarised
 * in one pass, while an insertion patches the stored summary and falls back to a full read when
 * the two don't fit. Pinned clips arrive asynchronously, and a shared token decides which answer
 * counts. Signals tell the view what changed, and a palette revision tells it whether the colours
 * did.
 */
#include "ui/gallery/WidgetsBentoPresenter.h"

#include <QPointer>

#include <algorithm>
#include <array>

#include "controller/ClipboardController.h"
#include "core/ClipFilters.h"

namespace tovra {

template <typename List>
BentoListSummary BentoListSummary::of(const List& clips) {
    BentoListSummary summary;
    summary.listed = clips.size();
    // One pass: each category's count and first clip.
    CategoryCounts counts{};
    std::array<const Clip*, SmartCategories::allCases.size()> first{};
    for (const Clip& clip : clips) {
        if (clip.kind == ClipKind::color) summary.colors.push_back(clip);
        const auto at = static_cast<std::size_t>(smartCategory(clip.kind));
        // The old count is tested, so only the first clip of a category is noted and later ones
        // just add to the count.
        if (counts[at]++ == 0) first[at] = &clip;
    }
    // `first` is null for a category without clips, so this relies on countedCategories leaving
    // out zero counts.
    for (SmartCategory category : countedCategories(counts)) {
        const auto at = static_cast<std::size_t>(category);
        summary.tiles.push_back({category, counts[at], first[at]->preview});
    }
    return summary;
}

// Patches the summary from the rows added and the clips cut, and returns whether the colours
// changed. Needs `clips` to be the list after the change and `change.rows` to ascend.
template <typename List>
bool BentoListSummary::take(const List& clips, const ListedInsertion& change) {
    const auto whole = [&] {
        BentoListSummary read = of(clips);
        // Compared before the assignment below replaces the old colours.
        const bool coloursChanged = read.colors != colors;
        *this = std::move(read);
        return coloursChanged;
    };
    if (!change.changed()) return change.cut.empty() ? false : whole();
    // The sizes must balance: 100 listed with 2 added and 2 cut has to leave 100 clips. Otherwise
    // the summary belongs to another list and is read afresh.
    if (listed + change.rows.size() != clips.size() + change.cut.size() || change.rows.back() >= clips.size())
        return whole();
    CategoryCounts counts{};
    std::array<std::string, SmartCategories::allCases.size()> first;
    for (BentoTypeTile& tile : tiles) {
        counts[static_cast<std::size_t>(tile.category)] = tile.count;
        // Moving the previews out is harmless even if whole() runs later, since it replaces the
        // tiles altogether.
        first[static_cast<std::size_t>(tile.category)] = std::move(tile.preview);
    }
    // The clips cut went from the list's tail, so their colours are the last chips.
    std::size_t colours = colors.size();
    // Backwards, to match cut colours against the chips from the end. Only `colours` shrinks here,
    // so whole() can still compare against the untouched chips. With chips 5, 3, 1 and cut colours
    // 3, 1 it goes from 3 to 1.
    for (auto gone = change.cut.rbegin(); gone != change.cut.rend(); ++gone) {
        const auto at = static_cast<std::size_t>(smartCategory(gone->kind));
        if (counts[at] == 0) return whole();
        --counts[at];
        if (gone->kind != ClipKind::color) continue;
        if (colours == 0 || colors[colours - 1].id != gone->id) return whole();
        --colours;
    }
    bool coloursChanged = colours != colors.size();
    colors.resize(colours);
    // Down the head of the list to the last clip added: each added clip takes its chip after
    // the colours above it, and heads its tile when none of its kind is above it.
    std::array<bool, SmartCategories::allCases.size()> above{};
    std::size_t coloursAbove = 0;
    auto added = change.rows.begin();
    // Ends at the last added row, so `added` is never read past its end. With rows 0 and 2 both
    // colours and row 1 text, the new chips go in at 0 and 1, ahead of the older ones.
    for (std::size_t row = 0; row <= change.rows.back(); ++row) {
        const Clip& clip = clips[row];
        const auto at = static_cast<std::size_t>(smartCategory(clip.kind));
        if (*added == row) {
            ++added;
            ++counts[at];
            if (!above[at]) first[at] = clip.preview;
            if (clip.kind == ClipKind::color) {
                colors.insert(colors.begin() + std::ptrdiff_t(coloursAbove), clip);
                coloursChanged = true;
            }
        }
        above[at] = true;
        if (clip.kind == ClipKind::color) ++coloursAbove;
    }
    listed = clips.size();
    tiles.clear();
    for (SmartCategory category : countedCategories(counts)) {
        const auto at = static_cast<std::size_t>(category);
        tiles.push_back({category, counts[at], std::move(first[at])});
    }
    return coloursChanged;
}

// The templates are defined in this source file, so other files can link only against the list
// types instantiated here.
template BentoListSummary BentoListSummary::of(const std::vector<Clip>&);
template BentoListSummary BentoListSummary::of(const std::deque<Clip>&);
template bool BentoListSummary::take(const std::vector<Clip>&, const ListedInsertion&);
template bool BentoListSummary::take(const std::deque<Clip>&, const ListedInsertion&);

// `list_` is built from `inputs_`, so `inputs_` must be declared before it in the class.
WidgetsBentoPresenter::WidgetsBentoPresenter(ClipboardController& controller, Inputs inputs, QObject* parent)
    : QObject(parent), controller_(controller), inputs_(std::move(inputs)), list_(BentoListSummary::of(inputs_.allClips)) {
    // The summary is enough from here on, so the full clip list is let go.
    inputs_.allClips = {};
    if (!inputs_.favorites) {
        inputs_.favorites = [&controller] {
            ClipFilters filters;
            filters.pinnedOnly = true;
            return controller.libraryClips(filters, "");
        };
    }
    // Only while on screen: the first showing loads them anyway. Clips only stored are never
    // favourites (a copy is stored unpinned), so they leave the favourites as they are.
    connect(&controller_, &ClipboardController::recentClipsChanged, this, [this] {
        if (appeared_ && !controller_.announcedChanges().keepsPinnedClips()) loadFavorites();
    });
}

void WidgetsBentoPresenter::appear() {
    loadFavorites();
    appeared_ = true;
}

void WidgetsBentoPresenter::disappear() {
    appeared_ = false;
    ++token_;  // a load on its way lands nowhere
}

void WidgetsBentoPresenter::setAllClips(const std::vector<Clip>& clips) { setList(BentoListSummary::of(clips)); }

void WidgetsBentoPresenter::setAllClips(const std::deque<Clip>& clips) { setList(BentoListSummary::of(clips)); }

// An equal summary emits nothing. A new text clip changes a tile's count but not the palette
// revision, so the chips can stay.
void WidgetsBentoPresenter::setList(BentoListSummary list) {
    if (list == list_) return;
    if (list.colors != list_.colors) ++paletteRevision_;
    list_ = std::move(list);
    emit listChanged();
}

void WidgetsBentoPresenter::insertClips(const std::deque<Clip>& clips, const ListedInsertion& change) {
    // The revision moves before the signal, so a listener already sees the new one.
    if (list_.take(clips, change)) ++paletteRevision_;
    if (change.changed()) emit listChanged();
}

void WidgetsBentoPresenter::setCollections(std::vector<Collection> collections) {
    if (collections == inputs_.collections) return;
    inputs_.collections = std::move(collections);
    emit listChanged();
}

void WidgetsBentoPresenter::loadFavorites() {
    // Each load takes a new token, so if loads 3 and 4 overlap, answer 3 is dropped whichever
    // comes first.
    const std::uint64_t token = ++token_;
    QPointer<WidgetsBentoPresenter> self(this);
    inputs_.favorites().then(this, [self, token](std::vector<Clip> clips) {
        if (!self || token != self->token_) return;
        // Noted before the comparison, so an unchanged answer still counts as arrived.
        self->answered_ = token;
        if (clips == self->pinned_) return;
        self->pinned_ = std::move(clips);
        emit self->pinnedChanged();
    });
}

std::vector<BentoSection> WidgetsBentoPresenter::sections() const {
    // Favorite is listed even with no pinned clips. The last number is fixed per kind: "By type"
    // keeps 2 when the palette is absent.
    std::vector<BentoSection> sections{{BentoSection::Kind::favorite, QStringLiteral("Favorite"),
                                        QStringLiteral("star.fill"), static_cast<int>(pinned_.size()), 0}};
    if (!list_.colors.empty()) {
        sections.push_back({BentoSection::Kind::palette, QStringLiteral("Palette"), QStringLiteral("paintpalette.fill"),
                            static_cast<int>(list_.colors.size()), 1});
    }
    if (!list_.tiles.empty()) {
        sections.push_back({BentoSection::Kind::byType, QStringLiteral("By type"), QStringLiteral("square.grid.2x2.fill"),
                            std::nullopt, 2});
    }
    return sections;
}

// The callbacks hold copies of the clip and of onClose plus the controller's pointer, not the
// presenter, so they can outlive it but not the controller.
ClipCardActions WidgetsBentoPresenter::favoriteActions(const Clip& clip) const {
    ClipboardController* controller = &controller_;
    const std::function<void()> onClose = inputs_.onClose;
    ClipCardActions actions;
    actions.onPaste = [controller, onClose, clip] {
        // The gallery closes first, so the user's application is in front when the paste lands.
        if (onClose) onClose();
        controller->paste(clip);
    };
    actions.onCopy = [controller, clip] { controller->copyToClipboard(clip); };
    actions.onTogglePin = [controller, clip] { controller->togglePin(clip); };
    actions.onDelete = [controller, clip] { controller->deleteClip(clip); };
    // The card's "Add to Collection" files the favourite like the gallery's own cards do.
    actions.collections = inputs_.collections;
    actions.onAssign = [controller, clip](std::optional<std::int64_t> collectionID) {
        controller->assign(clip, collectionID);
    };
    return actions;
}

void WidgetsBentoPresenter::selectCategory(SmartCategory category) const {
    if (inputs_.onSelectCategory) inputs_.onSelectCategory(category);
}

}  // namespace tovra
