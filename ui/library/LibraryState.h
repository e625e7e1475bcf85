#pragma once
#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "controller/ClipRef.h"
#include "controller/ClipboardController.h"
#include "controller/FollowingReads.h"
#include "controller/NewestRead.h"
#include "controller/ReloadRuns.h"
#include "controller/Settings.h"
#include "controller/ToastCenter.h"
#include "core/ClipList.h"
#include "ui/library/LibraryLoads.h"
#include "ui/library/LibrarySelection.h"

namespace tovra {

// Everything the library window shows and does, without widgets: the chosen sidebar entry,
// the search text, the listed clips with their reload token, collections, sources, the
// selection, the view mode, the new-collection row, and the actions on them.
//
// Main thread only. Reloads apply only the answer of the newest clip reload, and only while
// the vault is unlocked; a lock empties every list and the selection, and the first whole
// list after the unlock selects again the clips that were selected (those still listed).
class LibraryState final : public QObject {
    Q_OBJECT

public:
    // More than a screen holds in either view mode: what an opening paints before the rest.
    static constexpr std::size_t firstScreenClips = 100;

    LibraryState(ClipboardController& controller, Settings& settings, ToastCenter& toasts, LibraryLoads& loads,
                 QObject* parent = nullptr);

    ClipboardController& controller() const { return controller_; }

    const std::optional<LibrarySelection>& selection() const { return selection_; }
    void setSelection(std::optional<LibrarySelection> selection);
    const QString& search() const { return search_; }
    void setSearch(const QString& search);
    const std::vector<Clip>& clips() const;
    // The same list, shared (null while nothing is listed): a view shows it without a copy.
    const ClipList& clipList() const { return clips_; }
    // The newest read of the clips; once applied its answer is the list shown, not a copy.
    const QFuture<ClipList>& clipRead() const { return reads_.read(); }
    // Whether `clips` is an answer (of a read, or a lock's nothing) rather than not read yet:
    // only an answer that is empty shows the empty state.
    bool clipsAnswered() const { return clipsAnswered_; }
    // Whether `clips` is only the first screen of a list whose rest is on its way.
    bool clipsPartial() const { return clipsPartial_; }
    const QUuid& reloadID() const { return reads_.token(); }
    const std::vector<Collection>& collections() const { return collections_; }
    const std::vector<SourceSummary>& sources() const { return sources_; }
    const std::set<std::int64_t>& selected() const { return selected_; }
    void setSelected(std::set<std::int64_t> ids);
    LibraryViewMode viewMode() const { return viewMode_; }
    void setViewMode(LibraryViewMode mode);
    bool addingCollection() const { return addingCollection_; }
    void setAddingCollection(bool adding);
    const QString& newCollection() const { return newCollection_; }
    void setNewCollection(const QString& name);

    // The selected clips the bulk actions act on, in ascending id order.
    std::vector<std::int64_t> bulkTargets() const { return {selected_.begin(), selected_.end()}; }

    QString selectionTitle() const;
    QString subtitle() const;
    // The listed clip the inspector shows: exactly one id selected and listed.
    std::optional<Clip> inspectedClip() const;

    // `shareClipRead`: the clip reload at its end may share the read of an earlier one for the
    // same entry and search, when the vault's clips have not changed since it began (the
    // window's opening starts both at once); collections and sources are then read once that
    // clip read has answered.
    QFuture<void> reloadAll(bool shareClipRead = false);
    QFuture<void> reloadClips(bool shareClipRead = false);

    // Whether the window is open. While it is closed nothing is read: a change of the vault's
    // clips reloads nothing, a read still running is stopped, and reloads asked for end at once;
    // the next opening reloads everything (and the list keeps the user's place).
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    // While closed: lets go of the listed clips (they are read again at the next opening,
    // which selects again what was selected); the entry, the search and the sidebar's lists
    // stay.
    void letGoOfClips();

    // Toolbar. Delete leaves the clips selected until the reload that no longer lists them;
    // the clip that followed them (else the one before) is then selected and revealed.
    QFuture<void> pinSelected();
    QFuture<void> deleteSelected();
    // The same for the clips that were selected when the user was asked to confirm.
    QFuture<void> deleteSelected(const std::vector<std::int64_t>& ids);
    // A row's or a card's Delete: the same for one clip, selected or not.
    void deleteClip(const Clip& clip);
    QFuture<void> assignSelected(std::optional<std::int64_t> collectionID);
    // The same for the clips that were selected when the menu offering it opened.
    QFuture<void> assignSelected(std::optional<std::int64_t> collectionID, std::vector<std::int64_t> ids);

    // Sidebar.
    QFuture<void> pinDrop(const std::vector<ClipRef>& refs);
    QFuture<void> fileRefs(const std::vector<ClipRef>& refs, std::int64_t collectionID);
    QFuture<void> addCollection();
    void cancelNewCollection();
    QFuture<void> deleteCollection(std::int64_t id);

    // Grid cards and the row menu.
    QFuture<void> assign(const Clip& clip, std::optional<std::int64_t> collectionID, bool reloadAfter);

signals:
    void selectionChanged();
    void searchChanged();
    void clipsChanged();
    void listsChanged();  // collections or sources
    void selectedChanged();
    void viewModeChanged();
    void newCollectionChanged();
    // The selection moved to a deleted clip's neighbour: the list shows it.
    void revealSelected();

private:
    // The vault's clips changed: clips only stored join the list and the apps' counts, any other
    // change reloads.
    void onClipsChanged();
    // Adds the clips just stored; false when the lists must be read again instead (a reload
    // runs, or the listed answer is not whole).
    bool addStored(const std::vector<Clip>& stored);
    // Lists `clips` where a read of the list would, if the list is still the answer of `read`.
    void insertStored(const QUuid& read, const std::vector<Clip>& clips);
    void applyClips(ClipList list);
    // The first clips of a list while nothing is listed yet: painted at once, the rest follows
    // in the same order (applyClips), and no selection is dropped meanwhile.
    void applyFirstClips(std::vector<Clip> first);
    void onLocked();
    // Empties the list and forgets its reads, so the next reload reads it whole; `answered`:
    // whether the empty list is an answer (a lock) rather than not read yet.
    void forgetClips(bool answered);
    std::set<std::int64_t> listedOf(const std::set<std::int64_t>& ids) const;
    void changeSelected(std::set<std::int64_t> ids);
    // Reloads everything after an edit made through the controller that began when
    // `changesBefore` changes of the vault's clips had been seen; joins the reload the edit's
    // own announcement started (see ReloadRuns).
    QFuture<void> reloadSince(std::uint64_t changesBefore);
    // Awaits the edit, then reloadSince() the moment it was asked for.
    QFuture<void> reloadAfterEdit(QFuture<void> edit);
    // The distinct ids among `ids` whose clips are listed, in the order given.
    std::vector<std::int64_t> listedAmong(const std::vector<std::int64_t>& ids) const;
    const Clip* listed(std::int64_t id) const;
    // Whether the newest clip read answers the current entry and search with the vault's
    // clips as they are.
    bool sharesLastRead() const;

    ClipboardController& controller_;
    Settings& settings_;
    ToastCenter& toasts_;
    LibraryLoads& loads_;

    std::optional<LibrarySelection> selection_ = LibrarySelection::all();
    QString search_;
    ClipList clips_;
    // The token of the newest clip reload and the read it waits for (reads_.read()), which a
    // later reload may share (see reloadClips); `changes` counts the vault's changes seen
    // (runs_), so a read begun before one is never shared.
    NewestRead<ClipList> reads_;
    struct ClipRead {
        QUuid id;
        ClipFilters filters;
        QString search;
        std::uint64_t changes = 0;
    };
    ClipRead lastRead_;
    QUuid awaitedRead_;  // the read the newest reload waits for; only its first clips are shown
    QUuid appliedRead_;  // the read whose answer is listed
    bool clipsAnswered_ = false;
    bool clipsPartial_ = false;
    std::vector<Collection> collections_;
    std::vector<SourceSummary> sources_;
    std::uint64_t listsRun_ = 0;  // the newest reloadAll; an older one's lists are stale
    ReloadRuns runs_;  // the reloadAll runs, and the changes of the vault's clips seen
    // The reloads that follow the vault's changes while the window is open.
    FollowingReads following_{this, [this] { reloadAll(); }};
    bool open_ = true;
    std::set<std::int64_t> selected_;
    // The selection when the vault locked (or the clips of a closed window were let go),
    // chosen again once the unlock (the next opening) lists its clips.
    std::set<std::int64_t> keptUnlisted_;
    // The part of it the first clips listed, selected until the whole list comes.
    std::set<std::int64_t> restoredFirst_;
    // Keeps the selection in keptUnlisted_ for the next whole list.
    void keepSelection();
    // Clips deleted (asked for here, or announced by the controller) that the list may still
    // hold: a selection of them that leaves the list passes to their neighbour.
    std::set<std::int64_t> deleting_;
    LibraryViewMode viewMode_ = LibraryViewMode::list;
    bool addingCollection_ = false;
    QString newCollection_;
};

}  // namespace tovra
