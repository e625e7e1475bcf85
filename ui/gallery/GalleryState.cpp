#include "ui/gallery/GalleryState.h"

#include <QPointer>
#include <QPromise>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

#include "controller/ClipboardController.h"
#include "controller/ToastCenter.h"
#include "core/ClipFilters.h"
#include "ui/gallery/GalleryPills.h"

namespace tovra {

GalleryLoads GalleryLoads::from(ClipboardController& controller) {
    return {
        .clips = [&controller](const std::string& search) { return controller.libraryClips(ClipFilters::none, search); },
        .collections = [&controller] { return controller.loadCollections(); },
        .clipsWithHead = [&controller](const std::string& search, ClipboardController::ClipListHead head) {
            return controller.libraryClips(ClipFilters::none, search, std::move(head));
        },
    };
}

GalleryEntryPose galleryEntryPose(bool appeared, bool reduceMotion) {
    if (appeared || reduceMotion) return {};
    return {.scale = 0.965, .opacity = 0, .offsetY = -10};
}

GalleryEntryPose galleryEntryPose(double progress) {
    const GalleryEntryPose from = galleryEntryPose(false, false);
    const GalleryEntryPose to = galleryEntryPose(true, false);
    return {.scale = from.scale + (to.scale - from.scale) * progress,
            .opacity = std::clamp(from.opacity + (to.opacity - from.opacity) * progress, 0.0, 1.0),
            .offsetY = from.offsetY + (to.offsetY - from.offsetY) * progress};
}

GalleryTrayPose galleryTrayPose(double progress) {
    return {.drop = std::max(0.0, 1 - progress), .opacity = std::clamp(progress, 0.0, 1.0)};
}

std::vector<GalleryKeyHint> galleryKeyHints(const QString& launcherKeys, const QString& galleryKeys) {
    std::vector<GalleryKeyHint> hints;
    if (!launcherKeys.isEmpty()) hints.push_back({launcherKeys, QStringLiteral("Launcher")});
    if (!galleryKeys.isEmpty()) hints.push_back({galleryKeys, QStringLiteral("Gallery")});
    hints.push_back({QStringLiteral("Ctrl+F"), QStringLiteral("Search")});
    return hints;
}

GalleryState::GalleryState(ClipboardController& controller, ToastCenter& toasts, GalleryLoads loads, QObject* parent)
    : QObject(parent), controller_(controller), toasts_(toasts), loads_(std::move(loads)) {
    // Only a change of the lock state counts: a gallery opened while locked stays open.
    connect(&controller_, &ClipboardController::isUnlockedChanged, this, &GalleryState::onUnlockedChanged);
    connect(&controller_, &ClipboardController::recentClipsChanged, this, [this] { reload(); });
    // A stacked clip deleted anywhere leaves the stack, so "Paste All" pastes what it shows.
    connect(&controller_, &ClipboardController::clipsDeleted, this, [this](const std::vector<std::int64_t>& ids) {
        const auto gone = std::remove_if(stack_.begin(), stack_.end(), [&ids](const Clip& c) {
            return std::find(ids.begin(), ids.end(), c.id) != ids.end();
        });
        if (gone == stack_.end()) return;
        stack_.erase(gone, stack_.end());
        emit changed();
    });
}

GalleryState::GalleryState(ClipboardController& controller, ToastCenter& toasts, QObject* parent)
    : GalleryState(controller, toasts, GalleryLoads::from(controller), parent) {}

namespace {

// Runs `next` once `future` ends, whether it finished or was cancelled.
template <typename T, typename Next>
void afterward(QFuture<T> future, QObject* context, Next next) {
    if constexpr (std::is_void_v<T>) {
        future.then(context, [next] { next(); }).onCanceled(context, [next] { next(); });
    } else {
        future.then(context, [next](const T&) { next(); }).onCanceled(context, [next] { next(); });
    }
}

}  // namespace

void GalleryState::appear() {
    searchFocused_ = true;
    appeared_ = true;
    emit changed();
    reload();
}

std::vector<Clip> GalleryState::shown() const { return selection_.shown(allClips_, favoritesOnly_); }

std::vector<SmartCategory> GalleryState::activeCategories() const { return tovra::activeCategories(allClips_); }

QString GalleryState::emptyTitle() const {
    // Only a truly empty text counts as no search: spaces are quoted like any other text.
    if (!search_.isEmpty()) return QStringLiteral("No matches for \u201C") + search_ + QStringLiteral("\u201D");
    if (favoritesOnly_) return QStringLiteral("No favorites yet \u2014 tap the star on a card");
    if (selection_ == GallerySelection::all()) return QStringLiteral("Copy something and it\u2019ll appear here");
    return QStringLiteral("Nothing here yet");
}

GalleryState::Content GalleryState::content() const {
    if (!controller_.isUnlocked()) return Content::locked;
    if (selection_.which() == GallerySelection::Case::widgets) return Content::widgets;
    // Before the first answer the strip stays blank: the empty state would tell someone with
    // thousands of clips to copy something.
    return shown().empty() && revision_ > 0 ? Content::empty : Content::strip;
}

void GalleryState::select(const GallerySelection& selection) {
    if (selection_ == selection) return;
    selection_ = selection;
    emit changed();
}

void GalleryState::setSearch(const QString& text) {
    if (search_ == text) return;
    search_ = text;
    emit changed();
    reload();
}

void GalleryState::setFavoritesOnly(bool on) {
    if (favoritesOnly_ == on) return;
    favoritesOnly_ = on;
    emit changed();
}

void GalleryState::setSearchFocused(bool focused) {
    if (searchFocused_ == focused) return;
    searchFocused_ = focused;
    if (focused) collectionFieldFocused_ = false;
    emit changed();
}

void GalleryState::addToStack(const Clip& clip) {
    const bool present = std::any_of(stack_.begin(), stack_.end(), [&](const Clip& c) { return c.id == clip.id; });
    if (present) return;
    stack_.push_back(clip);
    emit changed();
}

void GalleryState::removeFromStack(qint64 clipID) {
    const auto gone = std::remove_if(stack_.begin(), stack_.end(), [clipID](const Clip& c) { return c.id == clipID; });
    if (gone == stack_.end()) return;
    stack_.erase(gone, stack_.end());
    emit changed();
}

void GalleryState::clearStack() {
    if (stack_.empty()) return;
    stack_.clear();
    emit changed();
}

void GalleryState::paste(const Clip& clip) {
    // Closing first hands the keyboard and the front back to the user's application.
    emit closeRequested();
    controller_.paste(clip);
}

bool GalleryState::pasteAll() {
    if (stack_.empty()) return false;
    if (!controller_.isUnlocked() || (pasteCheck_ && !pasteCheck_())) {
        // Refused: the controller explains (and asks for the permission); nothing is lost.
        controller_.pasteAll(stack_);
        return false;
    }
    const std::vector<Clip> clips = std::move(stack_);
    stack_.clear();
    emit changed();
    emit closeRequested();
    controller_.pasteAll(clips);
    return true;
}

QFuture<void> GalleryState::assign(const Clip& clip, std::optional<qint64> collectionID) {
    return reloadAfter(controller_.assign(clip, collectionID));
}

void GalleryState::beginAddingCollection() {
    addingCollection_ = true;
    collectionFieldFocused_ = true;
    searchFocused_ = false;
    emit changed();
}

void GalleryState::setNewCollectionName(const QString& name) {
    if (newCollectionName_ == name) return;
    newCollectionName_ = name;
    emit changed();
}

void GalleryState::setCollectionFieldFocused(bool focused) {
    if (collectionFieldFocused_ == focused) return;
    collectionFieldFocused_ = focused;
    if (focused) searchFocused_ = false;
    emit changed();
}

void GalleryState::cancelAddingCollection() {
    addingCollection_ = false;
    newCollectionName_.clear();
    collectionFieldFocused_ = false;
    emit changed();
}

QFuture<void> GalleryState::reload() {
    const QUuid token = QUuid::createUuid();
    reloadID_ = token;
    // The clips are awaited first, then the collections. A strip with nothing yet (an
    // opening) shows the first cards from the list's head meanwhile, and reads the collections
    // only once they are in, so the first screen's read does not share the machine with it;
    // the rest follows in the same order. Otherwise both loads start at once.
    auto collections = std::make_shared<std::optional<QFuture<std::vector<Collection>>>>();
    const auto readCollections = [this, collections] {
        if (!*collections) *collections = loads_.collections();
        return **collections;
    };
    QFuture<std::vector<Clip>> clips;
    if (allClips_.empty() && loads_.clipsWithHead) {
        clips = loads_.clipsWithHead(search_.toStdString(),
                                     {firstScreenClips, this, [this, token, readCollections](std::vector<Clip> first) {
                                          if (token != reloadID_ || !controller_.isUnlocked() || !allClips_.empty()) return;
                                          allClips_ = std::move(first);
                                          ++revision_;
                                          emit changed();
                                          readCollections();
                                      }});
    } else {
        clips = loads_.clips(search_.toStdString());
        readCollections();
    }
    // A promise dropped unfinished (the state went away first) ends its future as cancelled.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> result = done->future();
    clips.then(this, [this, token, readCollections, done](std::vector<Clip> loaded) mutable {
        readCollections().then(this, [this, token, done, loaded = std::move(loaded)](std::vector<Collection> all) mutable {
            if (token == reloadID_ && controller_.isUnlocked()) {
                allClips_ = std::move(loaded);
                collections_ = std::move(all);
                ++revision_;
                emit changed();
            } else if (token == reloadID_ && revision_ == 0) {
                // Locked: nothing is applied, but the empty state may now say so.
                ++revision_;
                emit changed();
            }
            done->finish();
        });
    });
    return result;
}

QFuture<void> GalleryState::commitCollection() {
    const QString name = trimmedCollectionName(newCollectionName_);
    newCollectionName_.clear();
    addingCollection_ = false;
    collectionFieldFocused_ = false;
    emit changed();
    if (name.isEmpty()) return QtFuture::makeReadyFuture();
    return reloadAfter(controller_.createCollection(name.toStdString()));
}

QFuture<void> GalleryState::deleteCollection(qint64 collectionID) {
    return reloadAfter(controller_.deleteCollection(collectionID));
}

QFuture<void> GalleryState::reloadAfter(QFuture<void> operation) {
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // The controller outlives the gallery: the operation runs to its end after a close.
    QPointer<GalleryState> self(this);
    afterward(operation, &controller_, [self, done] {
        if (!self) return done->finish();
        afterward(self->reload(), &self->controller_, [done] { done->finish(); });
    });
    return done->future();
}

namespace {

// One drop being filed; lives until its toast is shown.
struct Filing {
    QPointer<GalleryState> state;
    ClipboardController* controller;
    ToastCenter* toasts;
    std::vector<qint64> clipIDs;
    qint64 collectionID;
    std::size_t next = 0;
    std::size_t applied = 0;
    QPromise<void> done;
};

void fileNext(const std::shared_ptr<Filing>& filing) {
    while (filing->next < filing->clipIDs.size()) {
        const qint64 id = filing->clipIDs[filing->next++];
        // The loaded clips are read afresh at each turn: a reload may have come in between.
        if (!filing->state) continue;
        const std::vector<Clip>& loaded = filing->state->allClips();
        const auto found = std::find_if(loaded.begin(), loaded.end(), [id](const Clip& c) { return c.id == id; });
        if (found == loaded.end()) continue;
        ++filing->applied;
        afterward(filing->controller->assign(*found, filing->collectionID), filing->controller,
                  [filing] { fileNext(filing); });
        return;
    }
    const auto finish = [filing] {
        // Only clips really filed are counted; a drop of nothing loaded says nothing.
        if (filing->applied > 0) filing->toasts->show(filedToastText(qint64(filing->applied)), ToastSymbol::success);
        filing->done.finish();
    };
    if (!filing->state) return finish();
    afterward(filing->state->reload(), filing->controller, finish);
}

}  // namespace

QFuture<void> GalleryState::fileClips(std::vector<qint64> clipIDs, qint64 collectionID) {
    auto filing = std::make_shared<Filing>(Filing{this, &controller_, &toasts_, std::move(clipIDs), collectionID, 0, 0, {}});
    filing->done.start();
    QFuture<void> result = filing->done.future();
    fileNext(filing);
    return result;
}

bool GalleryState::handleKey(QKeyCombination key) {
    if (key == QKeyCombination(Qt::ControlModifier, Qt::Key_F)) {
        setSearchFocused(true);
        return true;
    }
    if (key == QKeyCombination(Qt::NoModifier, Qt::Key_Escape)) {
        // The name field's own Escape cancels the entry; the gallery stays open.
        if (addingCollection_ && collectionFieldFocused_) {
            cancelAddingCollection();
            return true;
        }
        emit closeRequested();
        return true;
    }
    return false;
}

void GalleryState::onUnlockedChanged() {
    if (controller_.isUnlocked()) {
        emit changed();  // the locked view gives way to the clips
        return;
    }
    // Nothing of the vault stays on screen while the panel fades out.
    allClips_.clear();
    ++revision_;
    stack_.clear();
    emit changed();
    emit closeRequested();
}

}  // namespace tovra
