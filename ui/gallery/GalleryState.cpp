#include "ui/gallery/GalleryState.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

#include "controller/ClipboardController.h"
#include "controller/ToastCenter.h"
#include "core/ClipFilters.h"
#include "core/ClipOrder.h"
#include "ui/gallery/GalleryPills.h"

namespace tovra {

GalleryLoads GalleryLoads::from(ClipboardController& controller) {
    return {
        .clips = [&controller](const std::string& search) { return controller.libraryClips(ClipFilters::none, search); },
        .collections = [&controller] { return controller.loadCollections(); },
        .clipsWithHead = [&controller](const std::string& search, ClipboardController::ClipListHead head) {
            return controller.libraryClips(ClipFilters::none, search, std::move(head));
        },
        .among = [&controller](const std::vector<std::int64_t>& ids, const std::string& search) {
            return controller.libraryClipsAmong(ids, search);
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
    connect(&controller_, &ClipboardController::recentClipsChanged, this, &GalleryState::onClipsChanged);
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

void GalleryState::disappear() {
    closing_ = true;
    reads_.drop();
    following_.forget();
}

std::vector<Clip> GalleryState::shown() const { return selection_.shown(allClips_, favoritesOnly_); }

bool GalleryState::showsAllLoaded() const { return selection_.which() == GallerySelection::Case::all && !favoritesOnly_; }

std::vector<SmartCategory> GalleryState::activeCategories() const { return countedCategories(categoryCounts_); }

const ListedInsertion* GalleryState::insertedSince(quint64 revision) const {
    return inserted_ && revision + 1 == revision_ ? &*inserted_ : nullptr;
}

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
    const bool anyShown = std::any_of(allClips_.begin(), allClips_.end(), [this](const Clip& clip) {
        return (!favoritesOnly_ || clip.pinned) && selection_.matches(clip);
    });
    return !anyShown && revision_ > 0 ? Content::empty : Content::strip;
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
    if (closing_) return QtFuture::makeReadyFuture();
    // The read of an older text is stopped on its reader: only the newest answer applies.
    const QUuid token = reads_.begin();
    const ReloadRuns::Run run = runs_.begin();
    following_.began(run.future());
    storedMeanwhile_.clear();
    othersMeanwhile_ = false;
    const auto end = [run] { run.end(); };
    // The clips are awaited first, then the collections. A strip with nothing yet (an
    // opening) shows the first cards from the list's head meanwhile, and reads the collections
    // only once they are in, so the first screen's read does not share the machine with it;
    // the rest follows in the same order. Otherwise both loads start at once.
    auto collections = std::make_shared<std::optional<QFuture<std::vector<Collection>>>>();
    const auto readCollections = [this, collections] {
        if (!*collections) *collections = loads_.collections();
        return **collections;
    };
    if (allClips_.empty() && loads_.clipsWithHead) {
        reads_.wait(loads_.clipsWithHead(search_.toStdString(),
                                         {firstScreenClips, this, [this, token, readCollections](std::vector<Clip> first) {
                                              if (!reads_.isCurrent(token) || !controller_.isUnlocked() || !allClips_.empty())
                                                  return;
                                              replaceClips(std::move(first));
                                              emit changed();
                                              readCollections();
                                          }}));
    } else {
        reads_.wait(loads_.clips(search_.toStdString()));
        readCollections();
    }
    whenEnded(
        reads_.read(), this,
        [this, token, readCollections, end](std::vector<Clip> loaded) mutable {
            readCollections().then(this, [this, token, end, loaded = std::move(loaded)](std::vector<Collection> all) mutable {
                if (reads_.isCurrent(token) && controller_.isUnlocked()) {
                    collections_ = std::move(all);
                    applied_ = token;
                    replaceClips(std::move(loaded));
                    emit changed();
                } else if (reads_.isCurrent(token) && revision_ == 0) {
                    // Locked: nothing is applied, but the empty state may now say so.
                    inserted_.reset();
                    ++revision_;
                    emit changed();
                }
                end();
            });
        },
        end);
    // A promise dropped unfinished (the state went away first) ends its future as cancelled.
    return run.future();
}

void GalleryState::onClipsChanged() {
    runs_.noteChange();
    const ClipboardController::ClipChanges& changes = controller_.announcedChanges();
    if (changes.onlyStored() && addStored(changes.stored)) return;
    if (changes.onlyStored()) {
        storedMeanwhile_.insert(storedMeanwhile_.end(), changes.stored.begin(), changes.stored.end());
    } else {
        othersMeanwhile_ = true;
    }
    following_.changed();
}

void GalleryState::followChanges() {
    const std::vector<Clip> stored = std::exchange(storedMeanwhile_, {});
    const bool others = std::exchange(othersMeanwhile_, false);
    if (!others && !stored.empty() && addStored(stored)) return;
    reload();
}

bool GalleryState::addStored(const std::vector<Clip>& stored) {
    // Until the newest reload is applied, what it read (perhaps before the clips were stored)
    // would replace them again: its clips may be in, its collections not yet.
    if (closing_ || !reads_.isCurrent(applied_)) return false;
    const std::string search = search_.toStdString();
    if (search.empty()) {
        insertClips(stored);
        return true;
    }
    if (!loads_.among) return false;
    std::vector<std::int64_t> ids;
    for (const Clip& clip : stored) ids.push_back(clip.id);
    // A reload begun meanwhile (a keystroke) reads them itself: this answer is then dropped.
    const QUuid token = reads_.token();
    loads_.among(ids, search).then(this, [this, token](const std::vector<Clip>& found) {
        if (reads_.isCurrent(token) && controller_.isUnlocked() && !closing_) insertClips(found);
    });
    return true;
}

void GalleryState::insertClips(const std::vector<Clip>& clips) {
    if (!listedIDs_) {
        listedIDs_.emplace(allClips_.size());
        for (const Clip& clip : allClips_) listedIDs_->insert(clip.id);
    }
    ListedInsertion change = insertListedWhere(allClips_, clips, ClipboardController::libraryLimit, &*listedIDs_);
    if (!change.changed()) return;
    // Only the clips that came and went are counted: a copy into 5,000 clips counted them all.
    for (std::size_t row : change.rows) ++categoryCounts_[static_cast<std::size_t>(smartCategory(allClips_[row].kind))];
    for (const Clip& gone : change.cut) --categoryCounts_[static_cast<std::size_t>(smartCategory(gone.kind))];
    inserted_ = std::move(change);
    ++revision_;
    emit changed();
}

void GalleryState::replaceClips(std::vector<Clip> clips) {
    allClips_.assign(std::make_move_iterator(clips.begin()), std::make_move_iterator(clips.end()));
    listedIDs_.reset();
    categoryCounts_ = countsByCategory(allClips_);
    inserted_.reset();
    ++revision_;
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
    const std::uint64_t before = runs_.changes();
    Completion<void> done;
    // The controller outlives the gallery: the operation runs to its end after a close.
    QPointer<GalleryState> self(this);
    afterward(operation, &controller_, [self, before, done] {
        if (!self) return done.finish();
        const std::optional<QFuture<void>> joined = self->runs_.joinSince(before);
        afterward(joined ? *joined : self->reload(), &self->controller_, [done] { done.finish(); });
    });
    return done.future();
}

QFuture<void> GalleryState::fileClips(std::vector<qint64> clipIDs, qint64 collectionID) {
    // Only the loaded clips are filed (and counted), all in one write: a clip at a time cost a
    // write and a reload of the whole strip each.
    std::vector<std::int64_t> loaded;
    for (qint64 id : clipIDs) {
        const bool found = std::any_of(allClips_.begin(), allClips_.end(), [id](const Clip& c) { return c.id == id; });
        if (found && std::find(loaded.begin(), loaded.end(), id) == loaded.end()) loaded.push_back(id);
    }
    Completion<void> done;
    ToastCenter* toasts = &toasts_;
    // Runs to its end, toast included, after the gallery closed.
    afterward(reloadAfter(controller_.assignClips(loaded, collectionID)), &controller_,
              [toasts, applied = loaded.size(), done] {
                  // A drop of nothing loaded says nothing.
                  if (applied > 0) toasts->show(filedToastText(qint64(applied)), ToastSymbol::success);
                  done.finish();
              });
    return done.future();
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
    // A reload begun before reads nothing of the vault now: changes need not wait for it.
    following_.forget();
    if (controller_.isUnlocked()) {
        emit changed();  // the locked view gives way to the clips
        return;
    }
    // Nothing of the vault stays on screen while the panel fades out.
    replaceClips({});
    stack_.clear();
    emit changed();
    emit closeRequested();
}

}  // namespace tovra
