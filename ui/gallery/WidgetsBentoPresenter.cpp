#include "ui/gallery/WidgetsBentoPresenter.h"

#include <QPointer>

#include <algorithm>

#include "controller/ClipboardController.h"
#include "core/ClipFilters.h"

namespace tovra {

WidgetsBentoPresenter::WidgetsBentoPresenter(ClipboardController& controller, Inputs inputs, QObject* parent)
    : QObject(parent), controller_(controller), inputs_(std::move(inputs)) {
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

void WidgetsBentoPresenter::setAllClips(const std::vector<Clip>& clips) {
    if (clips == inputs_.allClips) return;
    // Assigned in place: the rows it held take the fields over in their own memory.
    inputs_.allClips = clips;
    emit listChanged();
}

void WidgetsBentoPresenter::setCollections(std::vector<Collection> collections) {
    if (collections == inputs_.collections) return;
    inputs_.collections = std::move(collections);
    emit listChanged();
}

void WidgetsBentoPresenter::loadFavorites() {
    const std::uint64_t token = ++token_;
    QPointer<WidgetsBentoPresenter> self(this);
    inputs_.favorites().then(this, [self, token](std::vector<Clip> clips) {
        if (!self || token != self->token_) return;
        self->answered_ = token;
        if (clips == self->pinned_) return;
        self->pinned_ = std::move(clips);
        emit self->pinnedChanged();
    });
}

std::vector<Clip> WidgetsBentoPresenter::palette() const {
    std::vector<Clip> colors;
    for (const Clip& clip : inputs_.allClips) {
        if (clip.kind == ClipKind::color) colors.push_back(clip);
    }
    return colors;
}

std::vector<SmartCategory> WidgetsBentoPresenter::activeCategories() const {
    return tovra::activeCategories(inputs_.allClips);
}

std::vector<BentoTypeTile> WidgetsBentoPresenter::typeTiles() const {
    std::vector<BentoTypeTile> tiles;
    const std::vector<Clip>& all = inputs_.allClips;
    for (SmartCategory category : activeCategories()) {
        const auto first = std::find_if(all.begin(), all.end(), [category](const Clip& clip) { return contains(category, clip); });
        tiles.push_back({category, count(all, category), first == all.end() ? std::string() : first->preview});
    }
    return tiles;
}

std::vector<BentoSection> WidgetsBentoPresenter::sections() const {
    std::vector<BentoSection> sections{{BentoSection::Kind::favorite, QStringLiteral("Favorite"),
                                        QStringLiteral("star.fill"), static_cast<int>(pinned_.size()), 0}};
    // Counted, not copied: the list may hold thousands of colours.
    const auto colors = std::count_if(inputs_.allClips.begin(), inputs_.allClips.end(),
                                      [](const Clip& clip) { return clip.kind == ClipKind::color; });
    if (colors > 0) {
        sections.push_back({BentoSection::Kind::palette, QStringLiteral("Palette"), QStringLiteral("paintpalette.fill"),
                            static_cast<int>(colors), 1});
    }
    if (!activeCategories().empty()) {
        sections.push_back({BentoSection::Kind::byType, QStringLiteral("By type"), QStringLiteral("square.grid.2x2.fill"),
                            std::nullopt, 2});
    }
    return sections;
}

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
