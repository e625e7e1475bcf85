#pragma once
#include <QFuture>
#include <QKeyCombination>
#include <QObject>
#include <QUuid>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "controller/ClipboardController.h"
#include "controller/FollowingReads.h"
#include "controller/NewestRead.h"
#include "controller/ReloadRuns.h"
#include "core/Clip.h"
#include "core/ClipOrder.h"
#include "core/GallerySelection.h"
#include "core/SmartCategory.h"

namespace tovra {

class ToastCenter;

// Where the gallery's clips and collections come from. The controller in the program; tests
// put a seam here that holds answers to finish them out of order.
struct GalleryLoads {
    std::function<QFuture<std::vector<Clip>>(const std::string& search)> clips;
    std::function<QFuture<std::vector<Collection>>()> collections;
    // The clips' read whose first clips may come early through the head; absent: `clips`.
    std::function<QFuture<std::vector<Clip>>(const std::string& search, ClipboardController::ClipListHead head)>
        clipsWithHead;
    // Which of these clips `clips` lists for the search, read by id: clips just stored join the
    // strip without a reload. Absent: a search reloads for them.
    std::function<QFuture<std::vector<Clip>>(const std::vector<std::int64_t>& ids, const std::string& search)> among;

    static GalleryLoads from(ClipboardController& controller);
};

// Fixed sizes of the gallery card, in device-independent pixels.
namespace GalleryLayout {
inline constexpr int height = 348;
inline constexpr int cornerRadius = 22;
inline constexpr int headerSpacing = 12;
inline constexpr int headerLeft = 18, headerTop = 16, headerRight = 18, headerBottom = 12;
inline constexpr int pillsSpacing = 8;
inline constexpr int pillsLeft = 18, pillsRight = 18, pillsBottom = 12;
inline constexpr double dividerOpacity = 0.5;
inline constexpr int emptySpacing = 12;
inline constexpr int emptyMarkSize = 40;
inline constexpr double emptyMarkOpacity = 0.7;
inline constexpr int hintsSpacing = 10;
}  // namespace GalleryLayout

// The card's entry pose: where it starts before it has appeared, at rest afterwards.
struct GalleryEntryPose {
    double scale = 1;  // anchored at the top centre
    double opacity = 1;
    double offsetY = 0;  // negative is upwards
    friend bool operator==(const GalleryEntryPose&, const GalleryEntryPose&) = default;
};
GalleryEntryPose galleryEntryPose(bool appeared, bool reduceMotion);
// The pose on the way from the start to rest: `progress` 0 at the start, 1 at rest (the smooth
// spring's position, a little over 1 while it overshoots; the opacity stops at 1).
GalleryEntryPose galleryEntryPose(double progress);

// The paste-stack tray (with its divider) on its way in or out: how far below its place it
// is, as a fraction of its height (the card's bottom edge hides what is below), and its
// opacity. `progress` 0 is out of sight, 1 in place.
struct GalleryTrayPose {
    double drop = 0;
    double opacity = 1;
    friend bool operator==(const GalleryTrayPose&, const GalleryTrayPose&) = default;
};
GalleryTrayPose galleryTrayPose(double progress);

// One key hint of the empty state.
struct GalleryKeyHint {
    QString keys;
    QString label;
    friend bool operator==(const GalleryKeyHint&, const GalleryKeyHint&) = default;
};
// The hints: the launcher's and the gallery's global shortcuts as bound now (a shortcut
// without a binding has no hint), then the panel's own search key.
std::vector<GalleryKeyHint> galleryKeyHints(const QString& launcherKeys, const QString& galleryKeys);

// The view state of one opening of the gallery: what is loaded, what is chosen, what the
// content area shows. Each opening builds a new one; nothing survives a close.
class GalleryState final : public QObject {
    Q_OBJECT
public:
    // More cards than the strip shows at once: what an opening shows before the rest.
    static constexpr std::size_t firstScreenClips = 40;

    // `locked`: the vault is locked; the locked view stands in for every other content.
    enum class Content { locked, widgets, empty, strip };

    GalleryState(ClipboardController& controller, ToastCenter& toasts, GalleryLoads loads, QObject* parent = nullptr);
    GalleryState(ClipboardController& controller, ToastCenter& toasts, QObject* parent = nullptr);

    // The view came on screen: focus goes to the search field and the first reload runs.
    void appear();
    // The gallery is closing (its panel fades out, then goes): the read still running stops,
    // and nothing is read any more, neither for a change of the vault's clips nor for an edit
    // that outlives the gallery.
    void disappear();
    bool isClosing() const { return closing_; }

    // Kept in a deque: a copy joins at its head without moving 5,000 clips.
    const std::deque<Clip>& allClips() const { return allClips_; }
    const std::vector<Collection>& collections() const { return collections_; }
    const GallerySelection& selection() const { return selection_; }
    const QString& search() const { return search_; }
    bool favoritesOnly() const { return favoritesOnly_; }
    bool appeared() const { return appeared_; }
    const std::vector<Clip>& stack() const { return stack_; }
    bool searchFocused() const { return searchFocused_; }
    bool addingCollection() const { return addingCollection_; }
    const QString& newCollectionName() const { return newCollectionName_; }
    bool collectionFieldFocused() const { return collectionFieldFocused_; }
    QUuid reloadID() const { return reads_.token(); }
    // Counts the changes of the loaded clips and collections (applied reloads, a lock), so a
    // view redraws what derives from them only when they changed. Still 0: nothing has
    // answered yet, and an empty strip means "not read yet", not "nothing there".
    quint64 revision() const { return revision_; }
    // How the loaded clips changed from `revision` to revision(), when that was one change that
    // only added stored clips (and cut the list's tail): a view that drew the list at `revision`
    // follows it row by row. Null for any other change (a reload, a lock), or several.
    const ListedInsertion* insertedSince(quint64 revision) const;
    // How many loaded clips each category holds, kept as clips join and leave.
    const CategoryCounts& categoryCounts() const { return categoryCounts_; }

    // The clips of the card strip and the categories that get a pill.
    std::vector<Clip> shown() const;
    // Whether shown() is every loaded clip (All, without Favorites Only).
    bool showsAllLoaded() const;
    std::vector<SmartCategory> activeCategories() const;
    QString emptyTitle() const;
    Content content() const;
    bool showsStackTray() const { return !stack_.empty(); }

    // Every pill and the dashboard's category tiles choose through here; it never reloads.
    void select(const GallerySelection& selection);
    // Each edit reloads at once; an older search's answer is then dropped.
    void setSearch(const QString& text);
    void setFavoritesOnly(bool on);
    void setSearchFocused(bool focused);
    // The paste stack: a clip goes in once (by id), in the order added; removal keeps the
    // order of the rest.
    void addToStack(const Clip& clip);
    void removeFromStack(qint64 clipID);
    void clearStack();
    void beginAddingCollection();
    void setNewCollectionName(const QString& name);
    void setCollectionFieldFocused(bool focused);
    void cancelAddingCollection();

    // Loads clips for the current search and all collections under a new token; the answer
    // applies only while the token is still the newest and the vault is open.
    QFuture<void> reload();

    // Return in the name field: closes the field and, for a name that is not blank once spaces
    // and tabs are trimmed, creates the collection and reloads.
    QFuture<void> commitCollection();
    // Deletes the collection and reloads; the selection stays, even when it named that one.
    QFuture<void> deleteCollection(qint64 collectionID);
    // Files each dropped clip that is among the loaded clips, one after another, reloads and
    // toasts the number of clips filed (none filed: no toast). References to clips that are
    // not loaded (gone, or outside the search) are skipped. Runs to its end even when the
    // gallery closes.
    QFuture<void> fileClips(std::vector<qint64> clipIDs, qint64 collectionID);

    // A card's click: the gallery closes first, then the clip is pasted into the target.
    void paste(const Clip& clip);
    // "Paste All": when a stack can be pasted now (vault open, `pasteCheck` agrees), empties
    // the stack, closes the gallery and pastes the clips in stack order. Otherwise the stack
    // and the gallery stay and the controller says why. True when the paste went ahead.
    bool pasteAll();
    // Whether synthetic paste keystrokes are allowed now; unset: the controller alone decides.
    void setPasteCheck(std::function<bool()> check) { pasteCheck_ = std::move(check); }
    // A card's "Add to Collection" (no id takes it out of its collection); reloads after.
    QFuture<void> assign(const Clip& clip, std::optional<qint64> collectionID);

    // Ctrl+F focuses the search field; Escape cancels the collection name entry when that
    // field has focus and closes the gallery otherwise. True when the key was handled.
    bool handleKey(QKeyCombination key);

signals:
    // Any state change the view draws.
    void changed();
    // The gallery asks its panel to close (close button, Escape, lock, paste).
    void closeRequested();

private:
    void onUnlockedChanged();
    // The vault's clips changed: clips only stored join the loaded list where they belong
    // (read by id for a search), anything else reloads.
    void onClipsChanged();
    // Adds the clips just stored; false when the list must be read again instead (nothing
    // answered yet, or a reload not yet applied that may have been read before they were
    // stored).
    bool addStored(const std::vector<Clip>& stored);
    // Once the reload that ran during changes has ended: copies alone join its list, anything
    // else reloads.
    void followChanges();
    void insertClips(const std::vector<Clip>& clips);
    // Every other change of the loaded clips: replaced as a whole, counted again.
    void replaceClips(std::vector<Clip> clips);
    // Awaits an edit made through the controller, then reloads; joins the reload the edit's
    // own announcement started (see ReloadRuns).
    QFuture<void> reloadAfter(QFuture<void> operation);

    ClipboardController& controller_;
    ToastCenter& toasts_;
    GalleryLoads loads_;
    std::deque<Clip> allClips_;
    // Their ids, made when the first clips stored go in after a reload (most reloads see none).
    std::optional<std::unordered_set<std::int64_t>> listedIDs_;
    CategoryCounts categoryCounts_{};
    // The change that made revision_, when it only added stored clips.
    std::optional<ListedInsertion> inserted_;
    // The newest reload's token and its clip read, stopped when a newer reload replaces it.
    NewestRead<std::vector<Clip>> reads_;
    QUuid applied_;  // the token of the last reload whose answer was applied in full
    ReloadRuns runs_;  // the reloads, and the changes of the vault's clips seen
    // The changes that came while a reload ran, followed once it ended.
    FollowingReads following_{this, [this] { followChanges(); }};
    std::vector<Clip> storedMeanwhile_;
    bool othersMeanwhile_ = false;
    bool closing_ = false;
    std::vector<Collection> collections_;
    GallerySelection selection_ = GallerySelection::all();
    QString search_;
    bool favoritesOnly_ = false;
    bool addingCollection_ = false;
    QString newCollectionName_;
    std::vector<Clip> stack_;
    bool appeared_ = false;
    bool searchFocused_ = false;
    bool collectionFieldFocused_ = false;
    std::function<bool()> pasteCheck_;
    quint64 revision_ = 0;
};

}  // namespace tovra
