#include "ui/library/LibraryState.h"

#include <QFutureWatcher>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

#include "controller/Async.h"
#include "core/ClipOrder.h"
#include "ui/chrome/TraceLines.h"
#include "ui/library/LibraryPresenter.h"

namespace tovra {

namespace {
const QString pinSymbol = QStringLiteral("star.fill");
const QString fileSymbol = QStringLiteral("folder.fill.badge.plus");
}  // namespace

LibraryState::LibraryState(ClipboardController& controller, Settings& settings, ToastCenter& toasts,
                           LibraryLoads& loads, QObject* parent)
    : QObject(parent), controller_(controller), settings_(settings), toasts_(toasts), loads_(loads) {
    viewMode_ = settings_.libraryViewMode();
    // Captures, pins, deletions and filing made anywhere show up through the recent clips.
    connect(&controller_, &ClipboardController::recentClipsChanged, this, &LibraryState::onClipsChanged);
    connect(&controller_, &ClipboardController::isUnlockedChanged, this, [this] {
        runs_.noteChange();
        // A reload begun before reads nothing of the vault now; the one the change of the
        // clips starts next need not wait for it.
        following_.forget();
        if (!controller_.isUnlocked()) onLocked();
    });
    // Deleted elsewhere (the gallery, the launcher): a selected one passes to its neighbour too.
    connect(&controller_, &ClipboardController::clipsDeleted, this, [this](const std::vector<std::int64_t>& ids) {
        for (std::int64_t id : ids) {
            if (listed(id)) deleting_.insert(id);
        }
    });
}

void LibraryState::setSelection(std::optional<LibrarySelection> selection) {
    if (selection_ == selection) return;
    selection_ = std::move(selection);
    emit selectionChanged();
    reloadClips();
}

void LibraryState::setSearch(const QString& search) {
    if (search_ == search) return;
    search_ = search;
    emit searchChanged();
    reloadClips();
}

void LibraryState::setOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    // What is still on its way was asked for a window now closed; the next opening asks again.
    if (!open_) {
        reads_.drop();
        following_.forget();
    }
}

void LibraryState::setSelected(std::set<std::int64_t> ids) { changeSelected(std::move(ids)); }

void LibraryState::changeSelected(std::set<std::int64_t> ids) {
    if (ids == selected_) return;
    selected_ = std::move(ids);
    emit selectedChanged();
}

void LibraryState::setViewMode(LibraryViewMode mode) {
    if (mode == viewMode_) return;
    viewMode_ = mode;
    settings_.setLibraryViewMode(mode);
    if (mode == LibraryViewMode::grid) {
        changeSelected({});
    } else if (selected_.empty() && !clips().empty()) {
        changeSelected({clips().front().id});
    }
    emit viewModeChanged();
}

void LibraryState::setAddingCollection(bool adding) {
    if (adding == addingCollection_) return;
    addingCollection_ = adding;
    emit newCollectionChanged();
}

void LibraryState::setNewCollection(const QString& name) {
    if (name == newCollection_) return;
    newCollection_ = name;
    emit newCollectionChanged();
}

QString LibraryState::selectionTitle() const {
    return LibraryPresenter::selectionTitle(selection_, sources_, collections_);
}

QString LibraryState::subtitle() const { return LibraryPresenter::subtitle(clips().size()); }

std::optional<Clip> LibraryState::inspectedClip() const {
    if (selected_.size() != 1) return std::nullopt;
    if (const Clip* clip = listed(*selected_.begin())) return *clip;
    return std::nullopt;
}

const std::vector<Clip>& LibraryState::clips() const { return clipsOf(clips_); }

const Clip* LibraryState::listed(std::int64_t id) const {
    const std::vector<Clip>& shown = clips();
    const auto found = std::find_if(shown.begin(), shown.end(), [id](const Clip& clip) { return clip.id == id; });
    return found == shown.end() ? nullptr : &*found;
}

// ---- reloads

QFuture<void> LibraryState::reloadAll(bool shareClipRead) {
    if (!open_) return completedFuture();
    const std::uint64_t run = ++listsRun_;
    const ReloadRuns::Run reload = runs_.begin();
    following_.began(reload.future());
    const auto end = [reload] { reload.end(); };
    auto loadLists = [this, end, shareClipRead, run] {
        // A newer reload (one after a lock or an unlock) owns the lists and the clips now.
        if (run != listsRun_) return end();
        QFuture<std::vector<Collection>> collections = loads_.loadCollections();
        QFuture<std::vector<SourceSummary>> sources = loads_.loadSources();
        collections.then(this, [this, sources, end, shareClipRead, run](std::vector<Collection> loaded) mutable {
            if (run != listsRun_) return end();
            collections_ = std::move(loaded);
            emit listsChanged();
            sources.then(this, [this, end, shareClipRead, run](std::vector<SourceSummary> loadedSources) {
                if (run != listsRun_) return end();
                sources_ = std::move(loadedSources);
                emit listsChanged();
                // The sidebar holds its lists now (the end-to-end tests wait for it: the Apps
                // rows move the rows below them).
                TraceLines::state(QStringLiteral("library"), QStringLiteral("lists"),
                                  QStringLiteral("%1 %2").arg(collections_.size()).arg(sources_.size()));
                reloadClips(shareClipRead).then(this, end);
            });
        });
    };
    // The lists each read the whole clip table, as the clip read does: an opening lets its
    // clip read have the machine to itself and reads the lists once the rows are on screen.
    if (shareClipRead && sharesLastRead() && !reads_.read().isFinished()) {
        // Watched, not continued: a future runs one continuation, the clip reload's own. A
        // read stopped by a newer one finishes too.
        auto* opening = new QFutureWatcher<ClipList>(this);
        connect(opening, &QFutureWatcherBase::finished, this, [opening, loadLists] {
            opening->deleteLater();
            loadLists();
        });
        opening->setFuture(reads_.read());
    } else {
        loadLists();
    }
    return reload.future();
}

QFuture<void> LibraryState::reloadSince(std::uint64_t changesBefore) {
    if (std::optional<QFuture<void>> joined = runs_.joinSince(changesBefore)) return *joined;
    return reloadAll();
}

QFuture<void> LibraryState::reloadAfterEdit(QFuture<void> edit) {
    const std::uint64_t before = runs_.changes();
    Completion<void> done;
    edit.then(this, [this, before, done] { reloadSince(before).then(this, [done] { done.finish(); }); });
    return done.future();
}

bool LibraryState::sharesLastRead() const {
    return !lastRead_.id.isNull() && !reads_.read().isCanceled() && lastRead_.filters == filters(selection_) &&
           lastRead_.search == search_ && lastRead_.changes == runs_.changes();
}

QFuture<void> LibraryState::reloadClips(bool shareClipRead) {
    const bool shared = shareClipRead && sharesLastRead();
    // The read of the reload this one replaces is stopped on its reader (a newer entry or
    // text), unless this one waits for that same read.
    const QUuid token = reads_.begin(shared);
    if (!open_) return completedFuture();
    if (shared && reads_.read().isFinished() && appliedRead_ == lastRead_.id) {
        // Its answer is what the list shows already.
        return completedFuture();
    }
    if (!shared) {
        // With nothing listed yet (an opening, a lock before), the first screen is painted from
        // the list's head while the rest is made; a list on screen is only ever replaced whole.
        ClipboardController::ClipListHead head;
        if (clips().empty()) {
            head = {firstScreenClips, this, [this, read = token](std::vector<Clip> first) {
                        if (awaitedRead_ == read && controller_.isUnlocked() && clips().empty()) {
                            applyFirstClips(std::move(first));
                        }
                    }};
        }
        const ClipFilters filter = filters(selection_);
        lastRead_ = {token, filter, search_, runs_.changes()};
        reads_.wait(loads_.libraryClips(filter, search_.toStdString(), std::move(head)));
    }
    awaitedRead_ = lastRead_.id;
    Completion<void> done;
    whenEnded(
        reads_.read(), this,
        [this, token, read = lastRead_.id, done](ClipList clips) {
            // A newer run, a lock or a changed entry makes this answer stale.
            if (reads_.isCurrent(token) && controller_.isUnlocked()) {
                applyClips(std::move(clips));
                appliedRead_ = read;
            } else if (reads_.isCurrent(token) && !clipsAnswered_) {
                // Opened locked: nothing is listed, and the empty state may now say so.
                clipsAnswered_ = true;
                emit clipsChanged();
            }
            done.finish();
        },
        [done] { done.finish(); });
    return done.future();
}

void LibraryState::onClipsChanged() {
    runs_.noteChange();
    if (!open_) return;
    const ClipboardController::ClipChanges& changes = controller_.announcedChanges();
    if (changes.onlyStored() && addStored(changes.stored)) return;
    following_.changed();
}

bool LibraryState::addStored(const std::vector<Clip>& stored) {
    // A reload under way, or one not yet applied whole, may have read before they were stored:
    // its answer would replace them again.
    if (!controller_.isUnlocked() || following_.running() || !reads_.read().isFinished() || !clipsAnswered_ ||
        clipsPartial_ || lastRead_.id.isNull() || appliedRead_ != lastRead_.id) {
        return false;
    }
    // A copy is in no collection: only the apps' counts change.
    if (countStoredSources(sources_, stored)) emit listsChanged();
    const ClipFilters filter = filters(selection_);
    std::vector<Clip> shown;
    std::copy_if(stored.begin(), stored.end(), std::back_inserter(shown), [&](const Clip& clip) { return filter.matches(clip); });
    if (shown.empty()) return true;
    const QUuid read = lastRead_.id;
    if (search_.isEmpty()) {
        insertStored(read, shown);
        return true;
    }
    std::vector<std::int64_t> ids;
    for (const Clip& clip : shown) ids.push_back(clip.id);
    loads_.clipsAmong(std::move(ids), search_.toStdString()).then(this, [this, read](std::vector<Clip> found) {
        insertStored(read, found);
    });
    return true;
}

void LibraryState::insertStored(const QUuid& read, const std::vector<Clip>& clips) {
    // A reload begun meanwhile (a key, an edit) reads them itself.
    if (!open_ || !controller_.isUnlocked() || lastRead_.id != read || appliedRead_ != read) return;
    std::vector<Clip> listed = clipsOf(clips_);
    if (!insertListed(listed, clips, ClipboardController::libraryLimit)) return;
    ClipList list = makeClipList(std::move(listed));
    // The read's answer is this list now: the one it answered is not held beside it.
    reads_.wait(QtFuture::makeReadyFuture(list));
    applyClips(std::move(list));
}

std::set<std::int64_t> LibraryState::listedOf(const std::set<std::int64_t>& ids) const {
    std::set<std::int64_t> kept;
    for (std::int64_t id : ids) {
        if (listed(id)) kept.insert(id);
    }
    return kept;
}

void LibraryState::applyClips(ClipList list) {
    // The list before, while the neighbour of a deleted clip is looked for.
    const ClipList before = std::exchange(clips_, std::move(list));
    clipsAnswered_ = true;
    clipsPartial_ = false;
    std::set<std::int64_t> kept = listedOf(selected_);
    const bool deleted = kept.empty() && !selected_.empty() &&
                         std::includes(deleting_.begin(), deleting_.end(), selected_.begin(), selected_.end());
    if (deleted) {
        // Never the first clip, which may lie far from where the user is (and a second Delete
        // would take it unseen): the neighbour of what went, or nothing.
        if (const std::optional<std::int64_t> next = LibraryPresenter::neighbourAfterRemoval(clipsOf(before), clips(), deleting_)) {
            kept.insert(*next);
        }
    } else {
        // The first whole list after an unlock selects again what was selected before the lock:
        // all of it, also where the first clips listed showed only part of it and the user has
        // chosen nothing else since.
        if (kept.empty() || (!keptUnlisted_.empty() && selected_ == restoredFirst_)) kept = listedOf(keptUnlisted_);
        if (kept.empty() && !clips().empty()) kept.insert(clips().front().id);
    }
    keptUnlisted_.clear();
    restoredFirst_.clear();
    std::erase_if(deleting_, [this](std::int64_t id) { return !listed(id); });
    emit clipsChanged();
    changeSelected(std::move(kept));
    if (deleted && !selected_.empty()) emit revealSelected();
}

void LibraryState::applyFirstClips(std::vector<Clip> first) {
    clips_ = makeClipList(std::move(first));
    clipsAnswered_ = true;
    clipsPartial_ = true;
    emit clipsChanged();
    if (!selected_.empty() || clips().empty()) return;
    if (keptUnlisted_.empty()) {
        // The whole list starts with these clips, so its first one is chosen already now.
        changeSelected({clips().front().id});
    } else {
        // What the lock kept, when it is among the first; else the whole list decides.
        restoredFirst_ = listedOf(keptUnlisted_);
        changeSelected(restoredFirst_);
    }
}

void LibraryState::keepSelection() {
    // A selection still waiting for the whole list keeps all of what it stands for.
    const bool waiting = !keptUnlisted_.empty() && selected_ == restoredFirst_;
    if (!selected_.empty() && !waiting) keptUnlisted_ = selected_;
    restoredFirst_.clear();
}

void LibraryState::onLocked() {
    // Kept for the unlock; a second lock before it keeps the first one's.
    keepSelection();
    deleting_.clear();
    ++listsRun_;
    runs_.forget();
    collections_.clear();
    sources_.clear();
    forgetClips(true);
    emit listsChanged();
    changeSelected({});
}

void LibraryState::letGoOfClips() {
    if (open_ || clips().empty()) return;
    // The next opening lists them again and selects what was selected, as after an unlock.
    keepSelection();
    forgetClips(false);
    changeSelected({});
}

void LibraryState::forgetClips(bool answered) {
    reads_.forget();
    appliedRead_ = QUuid();
    lastRead_ = {};
    clips_.reset();
    clipsAnswered_ = answered;
    clipsPartial_ = false;
    emit clipsChanged();
}

// ---- actions

std::vector<std::int64_t> LibraryState::listedAmong(const std::vector<std::int64_t>& ids) const {
    std::vector<std::int64_t> found;
    for (std::int64_t id : ids) {
        if (listed(id) && std::find(found.begin(), found.end(), id) == found.end()) found.push_back(id);
    }
    return found;
}

QFuture<void> LibraryState::pinSelected() {
    // The pinned clips stay selected: the reload that follows finds them all again.
    return controller_.setPinned(bulkTargets(), true);
}

QFuture<void> LibraryState::deleteSelected() { return deleteSelected(bulkTargets()); }

QFuture<void> LibraryState::deleteSelected(const std::vector<std::int64_t>& ids) {
    deleting_.insert(ids.begin(), ids.end());
    return controller_.deleteClips(ids);
}

void LibraryState::deleteClip(const Clip& clip) {
    deleting_.insert(clip.id);
    controller_.deleteClip(clip);
}

QFuture<void> LibraryState::assignSelected(std::optional<std::int64_t> collectionID) {
    return assignSelected(collectionID, bulkTargets());
}

QFuture<void> LibraryState::assignSelected(std::optional<std::int64_t> collectionID, std::vector<std::int64_t> ids) {
    // One write for all of them, then one reload: a clip at a time cost a write and a reload
    // of the whole library each.
    const std::uint64_t before = runs_.changes();
    Completion<void> done;
    controller_.assignClips(listedAmong(ids), collectionID).then(this, [this, before, done] {
        changeSelected({});
        reloadSince(before).then(this, [done] { done.finish(); });
    });
    return done.future();
}

QFuture<void> LibraryState::pinDrop(const std::vector<ClipRef>& refs) {
    // Every dropped clip is pinned, listed here or not (it may come from another surface or
    // another sidebar entry); the toast counts those the vault holds pinned afterwards.
    std::vector<std::int64_t> ids;
    for (const ClipRef& ref : refs) {
        if (std::find(ids.begin(), ids.end(), ref.id) == ids.end()) ids.push_back(ref.id);
    }
    const bool unlocked = controller_.isUnlocked();
    const std::uint64_t before = runs_.changes();
    Completion<void> done;
    controller_.setPinned(ids, true).then(this, [this, ids, unlocked, before, done] {
        // Read by id: a list of the favourites stops at its limit, where older dropped clips
        // would go uncounted. Nothing read (locked meanwhile, a failed read): none counted.
        loads_.clipsAmong(ids, {}).then(this, [this, unlocked, before, done](const std::vector<Clip>& dropped) {
            const auto applied =
                static_cast<std::size_t>(std::count_if(dropped.begin(), dropped.end(), [](const Clip& clip) { return clip.pinned; }));
            reloadSince(before).then(this, [this, applied, unlocked, done] {
                if (unlocked && controller_.isUnlocked()) toasts_.show(LibraryPresenter::pinnedToast(applied), pinSymbol);
                done.finish();
            });
        });
    });
    return done.future();
}

QFuture<void> LibraryState::fileRefs(const std::vector<ClipRef>& refs, std::int64_t collectionID) {
    const bool unlocked = controller_.isUnlocked();
    std::vector<std::int64_t> ids;
    for (const ClipRef& ref : refs) ids.push_back(ref.id);
    // Only the clips listed here are filed (and counted), all in one write.
    const std::vector<std::int64_t> filed = listedAmong(ids);
    const std::uint64_t before = runs_.changes();
    Completion<void> done;
    controller_.assignClips(filed, collectionID).then(this, [this, applied = filed.size(), before, unlocked, done] {
        reloadSince(before).then(this, [this, applied, unlocked, done] {
            if (unlocked && controller_.isUnlocked()) toasts_.show(LibraryPresenter::filedToast(applied), fileSymbol);
            done.finish();
        });
    });
    return done.future();
}

QFuture<void> LibraryState::addCollection() {
    const QString name = newCollection_;
    newCollection_.clear();
    addingCollection_ = false;
    emit newCollectionChanged();
    return reloadAfterEdit(controller_.createCollection(name.toStdString()));
}

void LibraryState::cancelNewCollection() {
    addingCollection_ = false;
    newCollection_.clear();
    emit newCollectionChanged();
}

QFuture<void> LibraryState::deleteCollection(std::int64_t id) {
    return reloadAfterEdit(controller_.deleteCollection(id));
}

QFuture<void> LibraryState::assign(const Clip& clip, std::optional<std::int64_t> collectionID, bool reloadAfter) {
    if (!reloadAfter) return controller_.assign(clip, collectionID);
    return reloadAfterEdit(controller_.assign(clip, collectionID));
}

}  // namespace tovra
