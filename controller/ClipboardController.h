#pragma once
#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controller/Async.h"
#include "controller/BackgroundPools.h"
#include "controller/ClipItemProvider.h"
#include "controller/ControllerDependencies.h"
#include "controller/PasteTurns.h"
#include "controller/RunningTasks.h"
#include "controller/UnlockFailureText.h"
#include "capture/CaptureEngine.h"
#include "core/Clip.h"
#include "core/ClipDraft.h"
#include "core/ClipList.h"
#include "crypto/VaultKeyManager.h"
#include "detect/SecretDetector.h"
#include "paste/PasteAction.h"
#include "paste/Permissions.h"
#include "platform/FrontmostApplication.h"
#include "platform/Scheduler.h"
#include "transforms/Transform.h"
#include "transforms/TransformEngine.h"
#include "vault/Vault.h"

namespace tovra {

// The application's one model object: owns the key manager, the capture engine and, from
// unlock to lock, the open vault; runs unlock, capture, retention and quit cleanup, and
// publishes the state every surface shows.
//
// Thread: main thread only. Every operation starts there; blocking work runs on the pools
// or in the key manager and its result comes back to the main thread, where it is applied
// only while the generation it started under is current (and, where it needs the vault,
// while the vault is open).
// Published state: each field has a change signal that is emitted only when the value
// really changes (the two hooks notify on every assignment).
// Errors: nothing throws out of the controller; failures become `status` and toasts.
class ClipboardController final : public QObject {
    Q_OBJECT

public:
    static constexpr double pollInterval = 0.2;
    static constexpr std::chrono::seconds sweepInterval{60};
    static constexpr std::size_t recentLimit = 1000;
    // The newest clips published at unlock before capture starts: several screens of the
    // popover's list, the one surface that shows these clips as they are (the others read
    // their own lists). Without an index on the list's order even this head walks the whole
    // table, but it sorts and previews a few dozen rows instead of a thousand; the whole list
    // follows once capture runs.
    static constexpr std::size_t unlockHeadLimit = 40;
    static constexpr std::size_t previewLength = 280;
    static inline const char* const unlockReason = "Unlock your Tovra clipboard vault";
    static constexpr std::size_t queryLimit = 1000;
    static constexpr std::size_t libraryLimit = 5000;
    // How long a screenshot tool ended by a lock or quit may take to stop before it is killed.
    static constexpr std::chrono::milliseconds screenshotToolGrace{500};
    // The quiet spell after the vault's last read or write, with no surface open, after which
    // the memory its idle connections and the freed lists hold is given back.
    static constexpr std::chrono::seconds memoryReleaseDelay{4};

    // The figures of the privacy settings.
    struct PrivacyStats {
        std::int64_t totalClips = 0;
        std::int64_t secretsRedacted = 0;
        std::int64_t excludedApps = 0;
        QString encryption;
    };
    static inline const QString encryptionDescription = QStringLiteral("AES-256 \u00B7 device-local vault");

    explicit ClipboardController(ControllerDependencies dependencies, QObject* parent = nullptr);
    // Waits for background jobs still running; results they deliver afterwards are dropped.
    ~ClipboardController() override;
    ClipboardController(const ClipboardController&) = delete;
    ClipboardController& operator=(const ClipboardController&) = delete;

    // What the newest announcement of the recent clips (recentClipsChanged) stands for: the
    // clips captures stored since the announcement before, in the order they were stored, and
    // whether anything else changed the vault's clips meanwhile (a pin, a deletion, a filing,
    // a sweep, an import, a screenshot, a lock or an unlock), which a list only shows once it
    // is read again.
    struct ClipChanges {
        std::vector<Clip> stored;  // previews as the lists give them
        bool others = false;
        // Only new clips: a surface may add them to what it lists instead of reading it again.
        bool onlyStored() const { return !others && !stored.empty(); }
        // Only new clips, none pinned (a copy is stored unpinned): a list of pinned clips
        // stays as it was.
        bool keepsPinnedClips() const {
            return onlyStored() && std::none_of(stored.begin(), stored.end(), [](const Clip& clip) { return clip.pinned; });
        }
    };

    // ---- published state
    const std::vector<Clip>& recentClips() const { return recentClips_; }
    const ClipChanges& announcedChanges() const { return announced_; }
    bool isUnlocked() const { return isUnlocked_; }
    bool isUnlocking() const { return isUnlocking_; }
    bool isCapturing() const { return isCapturing_; }
    const QStringList& excludedBundleIDs() const { return excludedBundleIDs_; }
    const QString& status() const { return status_; }
    void setStatus(const QString& status);
    const std::function<void()>& onWillCapture() const { return onWillCapture_; }
    void setOnWillCapture(std::function<void()> hook);
    const std::function<void()>& onDidCapture() const { return onDidCapture_; }
    void setOnDidCapture(std::function<void()> hook);
    bool isDemo() const { return isDemo_; }

    // The demo directory in demo mode, otherwise the vault folder given at construction.
    std::filesystem::path vaultDirectory() const;

    // Demo mode is on when the bundle identifier ends with ".preview", an argument is exactly
    // "--demo", or TOVRA_DEMO is exactly "1".
    static bool decideDemoMode(const QStringList& arguments, const std::optional<std::string>& demoEnvironmentValue,
                               const std::optional<QString>& bundleIdentifier);

    // Whether a surface is open. While one is, what the vault's readers cached stays for its
    // next read; once none is, that memory goes back after memoryReleaseDelay of quiet.
    void setSurfacesOpen(bool open);
    bool surfacesOpen() const { return surfacesOpen_; }

    // ---- state and lifecycle
    // Republishes the newest clips (secret-bearing previews redacted). Completes on the main
    // thread once the list was applied or dropped.
    QFuture<void> refresh();
    // Obtains the data key (creating it on the first run, or from the recovery passphrase),
    // opens the vault, publishes the newest clips and starts capture (demo mode: seeds an
    // empty vault instead). Returns at once while an unlock runs or the vault is open.
    // Capture starts once the head of the list (unlockHeadLimit clips) is published; the
    // future completes then, and the whole list is published after it.
    QFuture<void> unlockAndStart(std::optional<std::string> recoveryPassphrase = std::nullopt);
    // Stops capture and the sweep, closes the vault, clears the published state and makes
    // every running job's result stale; the key manager forgets the key.
    void lock();
    // Rewraps the data key to a key that does or does not ask for the user's presence; true
    // (and the setting written) when it was done.
    QFuture<bool> setRequireUnlockAuth(bool required);
    // Whether this computer has a key that can ask for the user's presence at all (Linux: no).
    bool canRequireUserPresence() const;
    // Seals the data key under the passphrase (exactly as typed) as the recovery record,
    // replacing an earlier one; true when it was stored. Needs the vault unlocked.
    QFuture<bool> setRecoveryPassphrase(std::string passphrase);
    // Stops capture, stops imports between two drafts, waits for stores in progress and for
    // wipes asked for before or meanwhile, and clears history when the user asked for it;
    // true when the program may quit now (also when no key could open any history).
    QFuture<bool> prepareForTermination();
    // Why the last quit cleanup that answered false left the history, in more detail than the
    // status line: the unlock's failure, or the error that stopped the clearing.
    const QString& terminationProblem() const { return terminationProblem_; }

    // ---- capture
    // Pauses or resumes capture while unlocked.
    void toggleCapture();
    // The text of every text representation of a draft (rich text read as documents), joined
    // by line feeds; absent when there is none. What captures and imports scan for secrets.
    // Any thread.
    static std::optional<std::string> draftText(const ClipDraft& draft);
    // A draft's capture digest: SHA-256 over, per representation in order, the text
    // "<item index>:<type>:<byte count>:" and then the payload bytes.
    static QByteArray captureDigest(const ClipDraft& draft);
    // When a clip captured at `from` expires under the given retention settings; absent for
    // never. Far-off dates saturate instead of overflowing.
    static std::optional<Timestamp> expiryDate(ClipKind kind, Timestamp from, std::int64_t retentionDays,
                                               std::int64_t screenshotRetentionHours);

    static bool isTextType(const std::string& uti);

    // ---- paste delivery (ClipboardPaste.cpp). Fire-and-forget: outcomes reach the user
    // through toasts, the clipboard and the status line only.
    // Remembers the application in front (unless it is this program) as the paste target.
    void rememberPasteTarget();
    const std::optional<RunningApplication>& pasteTarget() const { return pasteTarget_; }
    // Writes every stored item of the clip and pastes it into the target.
    void paste(const Clip& clip);
    // Writes every stored item of the clip; no keystroke.
    void copyToClipboard(const Clip& clip);
    // Writes the UTF-8 text as plain text; no keystroke. Only while unlocked.
    void copyText(const std::string& text);
    // Writes and pastes the plain text of the clip's primary representation.
    void pastePlain(const Clip& clip);
    // Writes and pastes the transformed plain text; "Transform failed" when there is none.
    void pasteTransformed(const Clip& clip, Transform transform);
    // Pastes the clips one after another into the target (the paste stack).
    void pasteAll(const std::vector<Clip>& clips);
    // Remembers the target, then pastes the index-th newest of the recent clips.
    void pasteRecent(int index);

    // ---- snippets (ClipboardSnippets.cpp)
    QFuture<std::vector<Snippet>> loadSnippets();
    QFuture<void> createSnippet(const std::string& keyword, const std::string& title, const std::string& body);
    QFuture<void> updateSnippet(std::int64_t id, const std::string& keyword, const std::string& title,
                                const std::string& body);
    QFuture<void> deleteSnippet(std::int64_t id);
    // Expands the placeholders, writes the text and pastes it into the target. With
    // "{clipboard}" in the body this waits for the clipboard's latest content to be read
    // (off the main thread); otherwise the clipboard is not read at all.
    void pasteSnippet(const Snippet& snippet);
    // "{date}" and "{time}" of the one instant `now` in the default locale and time zone,
    // then "{clipboard}" (inserted last, so placeholders inside it stay as they are). Absent
    // when the text would grow beyond `limit` bytes: "{clipboard}" many times over a large
    // copy would otherwise build gigabytes on the main thread.
    static std::optional<std::string> expandPlaceholders(const std::string& body, Timestamp now,
                                                         const std::string& clipboard,
                                                         std::size_t limit = maxSnippetTextBytes);
    // As much as the largest text the clipboard's reader takes from another program.
    static constexpr std::size_t maxSnippetTextBytes = std::size_t{64} << 20;

    // ---- screenshots and import (ClipboardScreenshots.cpp, ClipboardImport.cpp)
    // Runs the screenshot tool and stores the picture; one capture at a time. A lock or quit
    // ends a tool still running (the selection is abandoned, nothing is stored).
    QFuture<void> captureScreenshot();
    // What an import ended with: the clips it stored, and whether the store could not be read
    // (which is not a store with nothing in it).
    struct ImportOutcome {
        std::int64_t stored = 0;
        bool unreadable = false;
    };
    // Stores every clip of the other manager's history (secrets scanned as for captures). A
    // lock, a quit or a wipe stops it between two clips. Asked again while it runs, it answers
    // when the running one ends, with nothing stored of its own.
    QFuture<ImportOutcome> importFromMaccy();
    bool maccyAvailable() const;

    // ---- queries and library operations (ClipboardLibrary.cpp). Reads give an empty result
    // when no vault is open, the read fails, the controller was locked meanwhile or the
    // returned future was cancelled; edits fail silently.
    QFuture<std::vector<Clip>> query(const std::string& text, std::optional<ClipKind> kind);
    QFuture<std::vector<Clip>> libraryClips(const ClipFilters& filters, const std::string& search);
    // The first clips of a list, for a surface that paints its first screen before the rest
    // arrives: `deliver` runs on the main thread with the first `count` clips (redacted like
    // the rest) before the returned future completes, when the list holds more than that, and
    // only while `context` exists and the answer is still wanted (the tests of the whole).
    struct ClipListHead {
        std::size_t count = 0;
        QObject* context = nullptr;
        std::function<void(std::vector<Clip>)> deliver;
    };
    QFuture<std::vector<Clip>> libraryClips(const ClipFilters& filters, const std::string& search, ClipListHead head);
    // The same list made once and shared by whoever holds it (the answer, a surface's state
    // and its model): a list of thousands of clips is never copied on its way.
    QFuture<ClipList> sharedLibraryClips(const ClipFilters& filters, const std::string& search, ClipListHead head);
    QFuture<std::vector<Clip>> query(const std::string& text, std::optional<ClipKind> kind, ClipListHead head);
    // The clips among `ids` that libraryClips(ClipFilters::none, search) lists (its limit
    // aside), in its order and with its previews, read by id: whether clips just stored belong
    // to a list on screen.
    QFuture<std::vector<Clip>> libraryClipsAmong(std::vector<std::int64_t> ids, const std::string& search);
    QFuture<std::vector<Collection>> loadCollections();
    QFuture<std::vector<SourceSummary>> loadSources();
    QFuture<std::optional<Bytes>> loadData(const Clip& clip);
    QFuture<std::string> fullText(const Clip& clip);
    QFuture<PrivacyStats> privacyStats();
    QFuture<void> createCollection(const std::string& name);
    QFuture<void> deleteCollection(std::int64_t id);
    QFuture<void> assign(const Clip& clip, std::optional<std::int64_t> collectionID);
    // Files several clips (or takes them out of their collection) in one write, all or none,
    // followed by one refresh; nothing at all for an empty list.
    QFuture<void> assignClips(const std::vector<std::int64_t>& ids, std::optional<std::int64_t> collectionID);
    QFuture<void> deleteClips(const std::vector<std::int64_t>& ids);
    QFuture<void> setPinned(const std::vector<std::int64_t>& ids, bool pinned);
    void togglePin(const Clip& clip);
    void deleteClip(const Clip& clip);
    // The drag payload of a clip, read on the calling (main) thread.
    ClipItemProvider itemProvider(const Clip& clip);
    // The same, read on a background pool (empty when locked meanwhile).
    QFuture<ClipItemProvider> loadItemProvider(const Clip& clip);
    // Appends the ID trimmed of spaces and tabs, unless it is empty or listed in any letter
    // case (captures match the list in any case).
    void addExclude(const QString& bundleID);
    void removeExclude(const QString& bundleID);

    // ---- panic wipe (ClipboardPanicWipe.cpp)
    // Destroys the history and the vault's key material and leaves the controller locked.
    // True when every key entry and every vault file is gone; otherwise the status says what
    // is left. An unlock asked for while the wipe runs is refused.
    QFuture<bool> panicWipe();
    bool isWiping() const { return !wipes_.empty(); }

    // The redacted preview of a clip that held a secret, as the vaults this controller opens
    // list it: masked on the clip's text, then cut, so no part of a secret survives the cut.
    // Read inside the list's read. Runs on any thread.
    static Vault::MaskedPreview redactedPreview(const Clip& clip, const Vault::ReadScope& read,
                                                const SecretDetector& detector);

signals:
    void recentClipsChanged();
    // Clips deleted through the controller or by the retention sweep, once the vault has taken
    // the deletion (and after the recent clips were republished): a view that holds clips of
    // its own (the paste stack) lets them go.
    void clipsDeleted(const std::vector<std::int64_t>& ids);
    void isUnlockedChanged();
    void isUnlockingChanged();
    void isCapturingChanged();
    void excludedBundleIDsChanged();
    void statusChanged();
    void onWillCaptureChanged();
    void onDidCaptureChanged();
    // The vault was quiet for memoryReleaseDelay with no surface open, or as long after a
    // lock: the idle memory goes back now, and what closed windows keep may go with it.
    void idleMemoryReleased();

private:
    struct SweepTask {
        Scheduler::TimerID timer = 0;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };

    // Published-field writers: silent when the value is unchanged.
    void setRecentClips(std::vector<Clip> clips);
    // Announces recentClips_ as it is now, with what changed since the announcement before.
    void announceRecentClips();
    // Refreshes after the vault's clips were changed: recentClipsChanged follows even when the
    // newest clips are the same.
    QFuture<void> refreshAfterEdit();
    // The same after a capture stored `stored` (absent: it could not be read back, and the
    // announcement says that something else changed). The clip joins the published list
    // without a read when that list is whole and no read of it runs; the future is then
    // finished on return. While a read of the whole list runs, it joins that read's answer,
    // and the future finishes when that answer is in.
    QFuture<void> refreshAfterStore(std::optional<Clip> stored);
    // recentClips_ is what reading the newest clips would give now.
    bool publishedAsRead() const;
    void setIsUnlocked(bool value);
    void setIsUnlocking(bool value);
    void setIsCapturing(bool value);
    void setExcludedBundleIDs(QStringList ids);

    // Lifecycle steps (ClipboardLifecycle.cpp).
    void startUnlock(std::optional<std::string> recoveryPassphrase, Completion<void> done);
    void obtainKey(std::optional<std::string> passphrase, QUuid generation, Completion<void> done);
    void createFirstVault(QUuid generation, Completion<void> done);
    // Moves the files of a vault whose key is gone aside, with the key entries still there,
    // then makes the new vault's keys.
    void setAsideKeylessVault(QUuid generation, Completion<void> done, std::function<void()> create);
    // Tells the user that earlier history was moved into `aside`.
    void tellMovedAside(const QString& message, const std::filesystem::path& aside);
    void receiveKey(Attempt<SymmetricKey> key, QUuid generation, Completion<void> done, UnlockStep step);
    void restoreWrappedKey(std::shared_ptr<Vault> opened, QUuid generation, Completion<void> done);
    // Removes what interrupted work left behind and reads the newest clips on the way, then
    // finishes the unlock with them.
    void sweepLeftovers(std::shared_ptr<Vault> opened, QUuid generation, Completion<void> done);
    void failUnlock(const std::string& message, Completion<void> done);
    // Ends an unlock whose generation moved meanwhile; false when it is still current.
    bool abandonIfStale(QUuid generation, const Completion<void>& done, bool keyHeld = false);
    // Publishes the vault and `head` (its newest clips, read by sweepLeftovers; none for the
    // demo vault, which reads them after seeding, or when `headRead` is false: the read
    // failed), then starts capture.
    void finishUnlock(std::shared_ptr<Vault> opened, std::vector<Clip> head, bool headRead, Completion<void> done);
    void stopCaptureForTermination();
    // Calls `then` once every store in flight (captures, imports, screenshots, a vault being
    // opened) has finished, stores begun meanwhile included.
    void waitForStores(std::function<void()> then);
    // With no vault open: clears what a key could still open, or answers at once when no key
    // could open any history (after a wipe, or before the first run).
    void clearLockedHistoryForTermination(Completion<bool> done, bool pausedBefore);
    void clearHistoryForTermination(Completion<bool> done, bool pausedBefore);
    // Answers the quit cleanup once no wipe runs any more.
    void endTermination(Completion<bool> done, bool mayQuit);
    // A quit that was refused leaves the program capturing as before it (a pause stays a pause).
    void endRefusedTermination(Completion<bool> done, bool pausedBefore, QString problem);
    // Asks every running import to stop before its next clip.
    enum class ImportStop { none, lock, termination };
    void stopImports(ImportStop why);

    // Capture pipeline (ClipboardCapture.cpp). `running` false installs everything but leaves
    // the engine paused.
    void startCapture(std::shared_ptr<Vault> vault, bool running = true);
    void acceptCopy(CapturedCopy copy, std::shared_ptr<Vault> vault, QUuid captureGeneration);
    // Stores a copy the clipboard already holds but no poll has seen yet: it was made before
    // the lock that calls this, and the next unlock counts the clipboard as seen.
    void storeUnseenCopy();
    // A copy too large to keep: said like a store that failed.
    void refuseTooLarge(std::size_t limitBytes, QUuid captureGeneration);
    void removeCaptureCallbacks();
    void handle(CapturedCopy copy, std::shared_ptr<Vault> vault, std::function<void()> finished);
    std::optional<Timestamp> expiry(ClipKind kind, Timestamp from) const;
    void startExpirySweep();
    void scheduleSweep(std::shared_ptr<bool> cancelled);
    void runSweep(std::shared_ptr<bool> cancelled);
    void cancelSweep();
    // Stops capture and the sweep, drops the vault and clears what was published from it.
    void closeVault();

    // Paste delivery (ClipboardPaste.cpp).
    // A clip's items as PasteAction::preparedItems makes them (rich text read in the
    // background too), ready for writePrepared; none when it cannot be read.
    using ItemsHandler = std::function<void(std::vector<PasteboardItem>)>;
    using TextHandler = std::function<void(std::optional<std::string>)>;
    void readItems(std::shared_ptr<Vault> vault, std::int64_t clipID, ItemsHandler then);
    // The plain text of a clip's primary representation, then `transform` applied to it when
    // given (absent when it fails), both in the background.
    void readPlainText(std::shared_ptr<Vault> vault, std::int64_t clipID, TextHandler then,
                       std::optional<Transform> transform = std::nullopt);
    void writeText(const std::string& text);
    // Writes and pastes an expanded snippet; an absent one (too large) is told instead.
    void pasteExpanded(const std::optional<std::string>& text, PasteTurns::Turn turn);
    // Runs `paste` in its turn (see PasteTurns), unless a lock came in the meantime.
    void inPasteTurn(const QUuid& generation, std::function<void(PasteTurns::Turn)> paste);
    // Runs `write` once a copy the user made just before is captured: our write would replace
    // it unseen. A copy whose owner is slow to answer is waited for a short while only.
    void afterPendingCopy(std::function<void()> write);
    // After a write of ours to be pasted: it is never captured, and the change count it left
    // (for holdsWrite) is answered.
    std::int64_t ownWriteMade();
    // Whether the clipboard still holds our write that left the change count at `written`.
    bool holdsWrite(std::int64_t written);
    void deliverPaste(QString message, PasteTurns::Turn turn);
    void promptAccessibilityOnce();
    struct StackCounts {
        int written = 0;  // clips put on the clipboard
        int pasted = 0;   // of those, clips whose keystroke went out
    };
    void pasteStackStep(std::shared_ptr<const std::vector<Clip>> clips, std::size_t next, StackCounts counts,
                        std::shared_ptr<Vault> vault, PasteTurns::Turn turn);
    bool targetIsFrontmost();
    // Whether work started under `generation` may still act: no lock since, and unlocked.
    bool isCurrent(const QUuid& generation) const;
    // Calls `then` on the main thread after `delay`, unless the controller goes first.
    void waitThen(std::chrono::milliseconds delay, std::function<void()> then);

    // refresh() of the newest `limit` clips for the first lists of a vault just opened: no
    // page of it is cached yet, and the read does not keep the ones it passes
    // (Vault::recentPassing).
    QFuture<void> refreshOpened(std::size_t limit);
    QFuture<void> refreshWith(std::size_t limit, bool passing);
    // The newest `limit` clips as the lists show them (secrets masked), read with `passing`
    // as refreshOpened does; throws what the read throws. Runs on any thread.
    static std::vector<Clip> readNewest(const Vault& vault, std::size_t limit, bool passing);
    // Says once per unlock that the history cannot be read when `error` is the database
    // found damaged, where an empty list alone would read as no history at all.
    void tellIfHistoryDamaged(const std::exception_ptr& error);
    bool historyDamageTold_ = false;

    // The read pattern of the queries: empty when there is no vault, the job throws, the
    // generation moved, the vault closed or the caller cancelled.
    template <typename T, typename Work>
    QFuture<T> readVault(QThreadPool& pool, Work work);
    // The edit pattern: the job's error is discarded, then the list is refreshed.
    template <typename Work>
    QFuture<void> editVault(QThreadPool& pool, bool refreshAfter, Work work);
    // The excluded applications as the settings hold them now (after a save, a failed save
    // or an edit by hand), shown and used for capture.
    void applySavedExcludes();
    // Deletes the clips, refreshes, then says which went (clipsDeleted).
    QFuture<void> removeClips(std::vector<std::int64_t> ids);
    // Forgets the last capture when its clip is among `ids` (deleted, or being deleted).
    void forgetCaptureOf(const std::vector<std::int64_t>& ids);
    QFuture<std::vector<Clip>> libraryClipsLimited(const ClipFilters& filters, const std::string& search,
                                                   std::size_t limit, ClipListHead head);
    // The read of both: `made` turns the list read into the answer, on the reader.
    template <typename T, typename Made>
    QFuture<T> readClipList(const ClipFilters& filters, const std::string& search, std::size_t limit,
                            ClipListHead head, Made made);
    // The vault answered: the memory it and the lists used goes back once it has been quiet
    // for memoryReleaseDelay with no surface open.
    void noteVaultActivity();
    // Removes the payload folders no clip names (what a cut-off insert left), in the background.
    void sweepPayloadFolders(std::shared_ptr<Vault> opened);
    // (Re)starts `timer` to releaseIdleMemory after memoryReleaseDelay.
    void scheduleMemoryRelease(Scheduler::TimerID& timer);
    // Overwrites what the main thread keeps of freed blocks and hands free pages back (the
    // vault's idle caches first, when one is open).
    void releaseIdleMemory();
    // Stops the read behind `answer` when its holder cancels it.
    void interruptWhenCancelled(const QFuture<void>& answer, std::shared_ptr<ReadInterrupt> interrupt);

    // Screenshots (ClipboardScreenshots.cpp).
    void finishScreenshot(Completion<void> done);
    // Removes the pictures of screenshots a stopped process left in the temporary folder (one
    // being taken is in a locked folder and stays). Never throws.
    static void removeStaleScreenshots(const std::filesystem::path& temporaryDirectory);
    // Asks a running screenshot tool to stop (killed after screenshotToolGrace).
    void endScreenshotTool();

    // Panic wipe (ClipboardPanicWipe.cpp).
    // A wipe was begun and never finished (the process ended halfway).
    bool wipeWasInterrupted() const;
    void wipeKeys(std::shared_ptr<Vault> oldVault, Completion<bool> done, std::function<void()> ended);
    void wipeFiles(bool keysGone, Completion<bool> done, std::function<void()> ended);

    // Demo seeding (DemoSeed.cpp).
    void seedDemo(Vault& vault);
    static std::optional<Bytes> samplePNG();

    ControllerDependencies deps_;

    // Fields, in the order of the model.
    std::vector<Clip> recentClips_;
    bool isUnlocked_ = false;
    bool isUnlocking_ = false;
    bool isCapturing_ = false;
    QStringList excludedBundleIDs_;
    QString status_;
    std::function<void()> onWillCapture_;
    std::function<void()> onDidCapture_;
    bool isDemo_ = false;
    std::unique_ptr<VaultKeyManager> keyManager_;
    std::unique_ptr<CaptureEngine> engine_;
    PasteAction paster_;
    SecretDetector detector_;
    TransformEngine transformEngine_;
    std::shared_ptr<Vault> vault_;
    std::optional<SweepTask> sweepTask_;
    std::optional<QByteArray> lastCaptureDigest_;
    // The clip the last stored capture became (none after a refusal): once it is deleted, the
    // same copy again is a new capture, not a repeat.
    std::optional<std::int64_t> lastCaptureClip_;
    bool isCapturingScreenshot_ = false;
    std::function<void()> screenshotEnded_;  // ends the capture's entry in storeTasks_
    std::filesystem::path demoDirectory_;
    QUuid generation_;
    // Quit cleanups and wipes in progress. Counted, not flagged: when operations overlap, the
    // one that ends first must not lift the guard of one still running.
    int terminationsRunning_ = 0;
    bool isTerminating() const { return terminationsRunning_ > 0; }
    // Stores in flight (captures, imports, screenshots, a vault being opened): quit and wipe
    // let them finish before they touch the vault.
    RunningTasks storeTasks_;
    // The stop requests of the imports running, one each.
    std::set<std::shared_ptr<std::atomic<ImportStop>>> importStops_;
    // An import runs until its answer; the presses made meanwhile are answered with it.
    bool importRunning_ = false;
    std::vector<Completion<ImportOutcome>> importJoiners_;
    QString terminationProblem_;
    QString unlockFailure_;  // the status the last unlock failed with; empty from the next one on
    std::optional<RunningApplication> pasteTarget_;
    Permissions permissions_;
    RunningTasks wipes_;  // a quit answers once none runs
    // The wipe whose steps run; a second waits its turn, since one wipe's vault work can make
    // a folder again that the other has just removed and then finds there.
    RunningTasks wipeInTurn_;
    std::set<Scheduler::TimerID> pendingWaits_;
    PasteTurns pasteTurns_{
        [this](std::function<void()> next) { QMetaObject::invokeMethod(this, std::move(next), Qt::QueuedConnection); }};
    std::uint64_t refreshSequence_ = 0;  // the newest refresh started
    bool refreshRunning_ = false;         // the newest refresh has not answered yet
    bool runningRefreshWhole_ = false;    // the newest refresh reads the whole newest list
    // Copies stored while the newest refresh runs, which its answer may lack, and what awaits
    // that answer for them.
    std::vector<Clip> storedSinceRead_;
    std::vector<Completion<void>> storedWaiters_;
    // recentClips_ is the newest recentLimit clips as a read listed them (with the copies
    // stored since): not an unlock's head with more behind it, nor a failed read's empty list.
    bool recentListed_ = false;
    bool editToAnnounce_ = false;         // set by refreshAfterEdit until a list is applied
    ClipChanges pendingChanges_;          // what the next announcement stands for
    ClipChanges announced_;
    // Restarted by every answer of the vault (noteVaultActivity) while no surface is open.
    Scheduler::TimerID memoryRelease_ = 0;
    // Started by a lock whatever is open: what the vault's lists left goes once the jobs that
    // still held it have ended.
    Scheduler::TimerID lockRelease_ = 0;
    bool surfacesOpen_ = false;

    // Set as the controller goes: work of many steps (a delete of thousands of clips, each a
    // few milliseconds) stops between them, so the program that quits ends.
    std::shared_ptr<std::atomic<bool>> ending_ = std::make_shared<std::atomic<bool>>(false);
    // Last, so background jobs are waited for before anything they report to goes away.
    BackgroundPools pools_;
};

template <typename T, typename Work>
QFuture<T> ClipboardController::readVault(QThreadPool& pool, Work work) {
    Completion<T> done;
    if (!vault_) {
        done.finish(T{});
        return done.future();
    }
    const QUuid generation = generation_;
    std::shared_ptr<Vault> vault = vault_;
    runInBackground(pool, this, [vault, work]() mutable -> T { return work(*vault); },
                    [this, generation, done](Attempt<T> result) {
                        noteVaultActivity();
                        const bool current = generation == generation_ && isUnlocked_ && !done.isCanceled();
                        done.finish(current && result.value ? std::move(*result.value) : T{});
                    });
    return done.future();
}

template <typename Work>
QFuture<void> ClipboardController::editVault(QThreadPool& pool, bool refreshAfter, Work work) {
    Completion<void> done;
    if (!vault_) {
        done.finish();
        return done.future();
    }
    std::shared_ptr<Vault> vault = vault_;
    runInBackground(pool, this, [vault, work]() mutable { work(*vault); },
                    [this, refreshAfter, done](Attempt<std::monostate>) {
                        noteVaultActivity();
                        // A failed edit is not reported; the list shows what the vault holds.
                        if (!refreshAfter) {
                            done.finish();
                            return;
                        }
                        refreshAfterEdit().then(this, [done] { done.finish(); });
                    });
    return done.future();
}

}  // namespace tovra
