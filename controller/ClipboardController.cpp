#include "controller/ClipboardController.h"

#include <utility>

#include "controller/LinkHost.h"
#include "controller/QuickLookCenter.h"
#include "controller/Settings.h"
#include "controller/ToastCenter.h"
#include "controller/WebsitePreviewCache.h"
#include "core/AllocatorTuning.h"
#include "core/ClipOrder.h"
#include "crypto/FileSecretStore.h"
#include "crypto/InMemorySecretStore.h"
#include "crypto/SoftwareKeyProtector.h"
#include "database/DatabaseError.h"
#include "import/MaccyImporter.h"
#include "platform/ScreenshotTool.h"
#include "text/TextContent.h"

namespace tovra {

static_assert(BackgroundPools::idleThreadExpiry < ClipboardController::memoryReleaseDelay,
              "the pool threads end, freeing what they keep, before idle memory is given back");

std::filesystem::path defaultVaultDirectory() { return FileSecretStore::defaultStore().directory().parent_path(); }

bool ClipboardController::decideDemoMode(const QStringList& arguments,
                                         const std::optional<std::string>& demoEnvironmentValue,
                                         const std::optional<QString>& bundleIdentifier) {
    if (bundleIdentifier && bundleIdentifier->endsWith(QLatin1String(".preview"))) return true;
    if (arguments.contains(QLatin1String("--demo"))) return true;
    return demoEnvironmentValue == std::optional<std::string>("1");
}

ClipboardController::ClipboardController(ControllerDependencies dependencies, QObject* parent)
    : QObject(parent),
      deps_(std::move(dependencies)),
      isDemo_(decideDemoMode(deps_.arguments, deps_.demoEnvironmentValue, deps_.bundleIdentifier)),
      engine_(std::make_unique<CaptureEngine>(deps_.pasteboard, deps_.frontmost, deps_.scheduler, deps_.clock,
                                              pollInterval)),
      paster_(deps_.pasteboard, deps_.keyboard),
      demoDirectory_(deps_.temporaryDirectory /
                     ("TovraDemo-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString())),
      generation_(QUuid::createUuid()),
      permissions_(deps_.keyboard, deps_.screenshots) {
    if (isDemo_) {
        // Demo keys never outlive the process.
        keyManager_ = std::make_unique<VaultKeyManager>(std::make_shared<SoftwareKeyProtector>(),
                                                        std::make_shared<InMemorySecretStore>());
    } else {
        keyManager_ = std::make_unique<VaultKeyManager>(deps_.keyProtector, deps_.secretStore);
    }
    excludedBundleIDs_ = deps_.settings.excludedBundleIDs().value_or(QStringList{});
    connect(&deps_.settings, &Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String("excludedBundleIDs")) applySavedExcludes();
    });
    if (deps_.bundleIdentifier) engine_->ownBundleID = deps_.bundleIdentifier->toStdString();
    if (!deps_.importer) deps_.importer = std::make_shared<MaccyImporter>();
}

void ClipboardController::setSurfacesOpen(bool open) {
    if (surfacesOpen_ == open) return;
    surfacesOpen_ = open;
    if (open) {
        deps_.scheduler.cancel(std::exchange(memoryRelease_, 0));
        return;
    }
    noteVaultActivity();
}

void ClipboardController::noteVaultActivity() {
    if (surfacesOpen_) return;
    scheduleMemoryRelease(memoryRelease_);
}

void ClipboardController::scheduleMemoryRelease(Scheduler::TimerID& timer) {
    deps_.scheduler.cancel(timer);
    timer = deps_.scheduler.scheduleOnce(memoryReleaseDelay, [this, &timer] {
        timer = 0;
        releaseIdleMemory();
    });
}

void ClipboardController::releaseIdleMemory() {
    // Small blocks the main thread freed (a list's previews, what the clipboard held) wait
    // for reuse as they were left; the pool threads that handled them have ended by now.
    scrubThreadCache();
    emit idleMemoryReleased();
    std::shared_ptr<Vault> vault = vault_;
    runInBackground(
        pools_.background, this,
        [vault] {
            if (vault) vault->releaseIdleMemory();
            // What the lists freed sits in malloc's free pages until it is handed back.
            returnFreePages();
        },
        [](Attempt<std::monostate>) {});
}

ClipboardController::~ClipboardController() {
    pasteTurns_.end();
    cancelSweep();
    for (Scheduler::TimerID id : pendingWaits_) deps_.scheduler.cancel(id);
    pendingWaits_.clear();
    deps_.scheduler.cancel(memoryRelease_);
    removeCaptureCallbacks();
    deps_.scheduler.cancel(lockRelease_);
    engine_->stop();
    // No event loop will time a grace any more, and the pools are waited for next.
    deps_.screenshots.endCaptures(std::chrono::milliseconds::zero());
    ending_->store(true);
    pools_.waitForDone();
}

std::filesystem::path ClipboardController::vaultDirectory() const {
    return isDemo_ ? demoDirectory_ : deps_.vaultDirectory;
}

// ---- published state

void ClipboardController::setStatus(const QString& status) {
    if (status_ == status) return;
    status_ = status;
    emit statusChanged();
}

void ClipboardController::setOnWillCapture(std::function<void()> hook) {
    onWillCapture_ = std::move(hook);
    emit onWillCaptureChanged();
}

void ClipboardController::setOnDidCapture(std::function<void()> hook) {
    onDidCapture_ = std::move(hook);
    emit onDidCaptureChanged();
}

void ClipboardController::setRecentClips(std::vector<Clip> clips) {
    // After an edit the surfaces reload even when the newest clips stayed the same: what
    // changed may lie beyond them, where the library and the searches still show it.
    if (recentClips_ == clips && !editToAnnounce_) return;
    recentClips_ = std::move(clips);
    announceRecentClips();
}

void ClipboardController::announceRecentClips() {
    const bool edited = std::exchange(editToAnnounce_, false);
    announced_ = std::exchange(pendingChanges_, {});
    // A list that changed with no edit announced (an unlock's, a lock's) says nothing of what.
    if (!edited) announced_.others = true;
    emit recentClipsChanged();
}

void ClipboardController::setIsUnlocked(bool value) {
    if (isUnlocked_ == value) return;
    isUnlocked_ = value;
    emit isUnlockedChanged();
}

void ClipboardController::setIsUnlocking(bool value) {
    if (isUnlocking_ == value) return;
    isUnlocking_ = value;
    emit isUnlockingChanged();
}

void ClipboardController::setIsCapturing(bool value) {
    if (isCapturing_ == value) return;
    isCapturing_ = value;
    emit isCapturingChanged();
}

void ClipboardController::setExcludedBundleIDs(QStringList ids) {
    if (excludedBundleIDs_ == ids) return;
    excludedBundleIDs_ = std::move(ids);
    emit excludedBundleIDsChanged();
}

// ---- refresh

QFuture<void> ClipboardController::refreshAfterEdit() {
    editToAnnounce_ = true;
    pendingChanges_.others = true;
    return refresh();
}

QFuture<void> ClipboardController::refreshAfterStore(std::optional<Clip> stored) {
    if (!stored) return refreshAfterEdit();
    editToAnnounce_ = true;
    pendingChanges_.stored.push_back(*stored);
    // Reading the newest thousand clips again for every copy costs more the more clips they
    // hold; the list the last read published is what a read would give but for the new clip,
    // which joins it where that read would list it.
    if (publishedAsRead()) {
        insertListed(recentClips_, {std::move(*stored)}, recentLimit);
        // Announced even when the list stayed the same (as many pinned clips as it holds):
        // the new clip still shows in searches and the library.
        announceRecentClips();
        return completedFuture();
    }
    if (refreshRunning_ && runningRefreshWhole_ && importStops_.empty() && vault_ && isUnlocked_) {
        // The read under way may have begun before this store: the clip joins its answer where
        // a read would list it. A burst of copies during a slow read costs that one read, not
        // one more each.
        storedSinceRead_.push_back(std::move(*stored));
        return storedWaiters_.emplace_back().future();
    }
    return refresh();
}

bool ClipboardController::publishedAsRead() const {
    // Not while a read of it runs (begun before a store, its answer replaces the list without
    // the stored clip), while an import adds clips of its own, or when the list is only the
    // unlock's head or a failed read's.
    return recentListed_ && !refreshRunning_ && importStops_.empty() && vault_ && isUnlocked_;
}

QFuture<void> ClipboardController::refresh() { return refreshWith(recentLimit, false); }

QFuture<void> ClipboardController::refreshOpened(std::size_t limit) { return refreshWith(limit, true); }

QFuture<void> ClipboardController::refreshWith(std::size_t limit, bool passing) {
    Completion<void> done;
    if (!vault_) {
        done.finish();
        return done.future();
    }
    const QUuid generation = generation_;
    // Overlapping refreshes may answer in any order; only the newest one's list is shown.
    const std::uint64_t sequence = ++refreshSequence_;
    refreshRunning_ = true;
    runningRefreshWhole_ = limit >= recentLimit;
    storedSinceRead_.clear();  // stored before this read, which lists them
    std::shared_ptr<Vault> vault = vault_;
    runInBackground(
        pools_.utility, this,
        [vault, limit, passing] { return readNewest(*vault, limit, passing); },
        [this, generation, sequence, limit, done](Attempt<std::vector<Clip>> result) {
            noteVaultActivity();
            const bool newest = sequence == refreshSequence_;
            if (newest) refreshRunning_ = false;
            if (generation == generation_ && newest && isUnlocked_) {
                std::optional<std::vector<Clip>> read = std::move(result.value);
                if (!read) tellIfHistoryDamaged(result.exception);
                recentListed_ = read && limit >= recentLimit;
                if (read) insertListed(*read, storedSinceRead_, limit);
                // A failed query publishes an empty list.
                setRecentClips(read ? std::move(*read) : std::vector<Clip>{});
            }
            if (newest) {
                storedSinceRead_.clear();
                for (const Completion<void>& waiter : std::exchange(storedWaiters_, {})) waiter.finish();
            }
            done.finish();
        });
    return done.future();
}

std::vector<Clip> ClipboardController::readNewest(const Vault& vault, std::size_t limit, bool passing) {
    const auto rows = static_cast<std::int64_t>(limit);
    return passing ? vault.recentPassing(rows) : vault.recent(ClipFilters::none, rows);
}

void ClipboardController::tellIfHistoryDamaged(const std::exception_ptr& error) {
    if (!error || historyDamageTold_) return;
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError& database) {
        if (!database.damaged()) return;
        historyDamageTold_ = true;
        deps_.toasts.show(QStringLiteral("Couldn't read the history — the vault's database is damaged"),
                          ToastSymbol::failure);
    } catch (...) {
    }
}

Vault::MaskedPreview ClipboardController::redactedPreview(const Clip& clip, const Vault::ReadScope& read,
                                                          const SecretDetector& detector) {
    // The stored preview is already cut, and a cut secret may no longer look like one: mask
    // the text itself whenever it can be read. Only its start can reach the preview, so no
    // more than the detector's window is read, however large the clip.
    std::optional<TextPrefix> text;
    bool lasting = true;
    try {
        text = read.primaryTextPrefix(clip.id, SecretDetector::previewWindowLimit);
    } catch (...) {
        // Unreadable now (a damaged file, an interrupted read): masked from the preview for
        // this list only.
        text.reset();
        lasting = false;
    }
    const std::string redacted = !text             ? detector.redactedPreview(clip.preview, previewLength)
                                 : text->complete ? detector.redactedPreview(text->text, previewLength)
                                                  : detector.redactedPreviewOfPrefix(text->text, previewLength);
    // Cut again as the vault cuts previews: no character of it runs to thousands of code points.
    // The card names a link's host: from the stored preview (the URL's start, where the host
    // is), before the mask hides it.
    return {prefixGraphemes(redacted, previewLength), lasting, unmaskedLinkHost(clip, clip.preview, detector)};
}

}  // namespace tovra
