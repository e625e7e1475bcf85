#include "ui/gallery/WidgetsBentoPresenter.h"

#include <QPointer>

#include <algorithm>
#include <array>

#include "controller/ClipboardController.h"
#include "core/ClipFilters.h"

namespace tovra {

BentoListSummary BentoListSummary::of(const std::vector<Clip>& clips) {
    BentoListSummary summary;
    summary.listed = clips.size();
    // One pass: each category's count and first clip.
    CategoryCounts counts{};
    std::array<const Clip*, SmartCategories::allCases.size()> first{};
    for (const Clip& clip : clips) {
        if (clip.kind == ClipKind::color) summary.colors.push_back(clip);
        const auto at = static_cast<std::size_t>(smartCategory(clip.kind));
        if (counts[at]++ == 0) first[at] = &clip;
    }
    for (SmartCategory category : countedCategories(counts)) {
        const auto at = static_cast<std::size_t>(category);
        summary.tiles.push_back({category, counts[at], first[at]->preview});
    }
    return summary;
}

WidgetsBentoPresenter::WidgetsBentoPresenter(ClipboardController& controller, Inputs inputs, QObject* parent)
    : QObject(parent), controller_(controller), inputs_(std::move(inputs)), list_(BentoListSummary::of(inputs_.allClips)) {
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

void WidgetsBentoPresenter::setAllClips(const std::vector<Clip>& clips) {
    BentoListSummary list = BentoListSummary::of(clips);
    if (list == list_) return;
    list_ = std::move(list);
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

std::vector<BentoSection> WidgetsBentoPresenter::sections() const {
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
