/*
 * Turns controller signals into token-guarded loads of the pinned clips. Opening the shelf or a
 * change of the recent clips leads to reload(), whose answer comes back on this object's thread
 * and passes through apply(), which signals only when the list really differs. A lock draws a
 * token as well, so a load still running can't refill the emptied list.
 */
#include "ui/gallery/FloatingShelfState.h"

#include <QPointer>

#include "controller/ClipboardController.h"
#include "core/ClipFilters.h"

namespace tovra {

FloatingShelfLoads FloatingShelfLoads::from(ClipboardController& controller) {
    return {.pinned = [&controller] {
        ClipFilters filters;
        filters.pinnedOnly = true;
        return controller.libraryClips(filters, "");
    }};
}

FloatingShelfState::FloatingShelfState(ClipboardController& controller, FloatingShelfLoads loads,
                                       std::function<void()> onClose, QObject* parent)
    : QObject(parent), controller_(controller), loads_(std::move(loads)), onClose_(std::move(onClose)) {
    // A copy is stored unpinned: it leaves the shelf as it is.
    connect(&controller_, &ClipboardController::recentClipsChanged, this, [this] {
        if (!controller_.announcedChanges().keepsPinnedClips()) reload();
    });
    connect(&controller_, &ClipboardController::isUnlockedChanged, this, [this] {
        // An unlock needs nothing here: the recent clips it publishes reload the list.
        if (controller_.isUnlocked()) return;
        // Raising both together makes late answers stale while loaded() stays true for the emptied
        // list.
        answered_ = ++token_;  // loads still running belong to the closed vault
        apply({});
        if (onClose_) onClose_();
    });
}

void FloatingShelfState::appear() { reload(); }

void FloatingShelfState::reload() {
    // Two quick reloads take tokens 1 and 2. If 2 answers first it is applied; when 1 arrives,
    // token_ is still 2, so it is dropped.
    const std::uint64_t token = ++token_;
    QPointer<FloatingShelfState> self(this);
    loads_.pinned().then(this, [self, token](std::vector<Clip> clips) {
        if (!self || token != self->token_) return;
        self->answered_ = token;
        self->apply(std::move(clips));
    });
}

void FloatingShelfState::apply(std::vector<Clip> clips) {
    if (clips == clips_) return;
    clips_ = std::move(clips);
    emit clipsChanged();
}

void FloatingShelfState::pressTile(const Clip& clip) {
    if (!controller_.isUnlocked()) return;
    controller_.rememberPasteTarget();
    controller_.paste(clip);
}

void FloatingShelfState::pressClose() {
    if (onClose_) onClose_();
}

}  // namespace tovra
