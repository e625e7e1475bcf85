#include "ui/gallery/GalleryState.h"

#include <QPromise>

#include <memory>
#include <utility>

#include "controller/ClipboardController.h"
#include "core/ClipFilters.h"

namespace tovra {

GalleryLoads GalleryLoads::from(ClipboardController& controller) {
    return {
        .clips = [&controller](const std::string& search) { return controller.libraryClips(ClipFilters::none, search); },
        .collections = [&controller] { return controller.loadCollections(); },
    };
}

GalleryEntryPose galleryEntryPose(bool appeared, bool reduceMotion) {
    if (appeared || reduceMotion) return {};
    return {.scale = 0.965, .opacity = 0, .offsetY = -10};
}

const std::vector<GalleryKeyHint>& galleryKeyHints() {
    static const std::vector<GalleryKeyHint> hints{
        {QStringLiteral("Shift+Super+V"), QStringLiteral("Launcher")},
        {QStringLiteral("Alt+Super+V"), QStringLiteral("Gallery")},
        {QStringLiteral("Ctrl+F"), QStringLiteral("Search")},
    };
    return hints;
}

GalleryState::GalleryState(ClipboardController& controller, GalleryLoads loads, QObject* parent)
    : QObject(parent), controller_(controller), loads_(std::move(loads)) {
    // Only a change of the lock state counts: a gallery opened while locked stays open.
    connect(&controller_, &ClipboardController::isUnlockedChanged, this, &GalleryState::onUnlockedChanged);
    connect(&controller_, &ClipboardController::recentClipsChanged, this, [this] { reload(); });
}

GalleryState::GalleryState(ClipboardController& controller, QObject* parent)
    : GalleryState(controller, GalleryLoads::from(controller), parent) {}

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
    if (selection_.which() == GallerySelection::Case::widgets) return Content::widgets;
    return shown().empty() ? Content::empty : Content::strip;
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

void GalleryState::setStack(std::vector<Clip> stack) {
    stack_ = std::move(stack);
    emit changed();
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
    // Both loads start at once; the clips are awaited first, then the collections.
    QFuture<std::vector<Clip>> clips = loads_.clips(search_.toStdString());
    QFuture<std::vector<Collection>> collections = loads_.collections();
    // A promise dropped unfinished (the state went away first) ends its future as cancelled.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> result = done->future();
    clips.then(this, [this, token, collections, done](std::vector<Clip> loaded) mutable {
        collections.then(this, [this, token, done, loaded = std::move(loaded)](std::vector<Collection> all) mutable {
            if (token == reloadID_ && controller_.isUnlocked()) {
                allClips_ = std::move(loaded);
                collections_ = std::move(all);
                emit changed();
            }
            done->finish();
        });
    });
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
    if (controller_.isUnlocked()) return;
    // Nothing of the vault stays on screen while the panel fades out.
    allClips_.clear();
    stack_.clear();
    emit changed();
    emit closeRequested();
}

}  // namespace tovra
