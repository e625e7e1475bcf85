// Unlock, lock, the unlock requirement and the cleanup before quitting.
#include "controller/ClipboardController.h"
#include "controller/QuickLookCenter.h"
#include "controller/Settings.h"
#include "controller/ToastCenter.h"
#include "controller/UnlockFailureText.h"
#include "controller/VaultLeftovers.h"
#include "controller/WebsitePreviewCache.h"
#include "crypto/CryptoError.h"
#include "crypto/FileSecretStore.h"
#include "crypto/KeyProtector.h"
#include "import/PrivateStoreCopy.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tovra {

namespace {

const QString kKeyMissing = QStringLiteral("Vault key missing \u2014 earlier history moved aside to %1");
const QString kDatabaseMissing = QStringLiteral("Vault database missing \u2014 its files moved aside to %1");
const char* const kRecoveryHint = "Unlock with your recovery passphrase in Settings.";
const QString kPayloadsUnnamed = QStringLiteral("Clip files the vault no longer lists \u2014 moved aside to %1");

}  // namespace

QFuture<void> ClipboardController::unlockAndStart(std::optional<std::string> recoveryPassphrase) {
    Completion<void> done;
    // While a wipe runs, a key made now would be deleted with the rest.
    if (isUnlocking_ || isUnlocked_ || isWiping()) {
        done.finish();
        return done.future();
    }
    // A wipe a process ended halfway through is finished before a key is read or made: its
    // history would open again, or be moved aside as a vault whose key is missing.
    if (wipeWasInterrupted()) {
        panicWipe();
        wipes_.whenEmpty([this, passphrase = std::move(recoveryPassphrase), done] { startUnlock(passphrase, done); });
        return done.future();
    }
    startUnlock(std::move(recoveryPassphrase), done);
    return done.future();
}

void ClipboardController::startUnlock(std::optional<std::string> recoveryPassphrase, Completion<void> done) {
    if (isUnlocking_ || isUnlocked_ || isWiping()) {
        done.finish();
        return;
    }
    setIsUnlocking(true);
    unlockFailure_.clear();
    obtainKey(std::move(recoveryPassphrase), generation_, done);
}

void ClipboardController::obtainKey(std::optional<std::string> passphrase, QUuid generation, Completion<void> done) {
    auto onKey = [this, generation, done](Attempt<SymmetricKey> key) {
        receiveKey(std::move(key), generation, done, UnlockStep::storedKey);
    };
    if (passphrase) {
        awaitFuture(pools_.keyManagerWaits, this, keyManager_->unlockWithRecoveryPassphrase(std::move(*passphrase)),
                    [this, generation, done](Attempt<SymmetricKey> key) {
                        receiveKey(std::move(key), generation, done, UnlockStep::recoveryPassphrase);
                    });
        return;
    }
    awaitFuture(pools_.keyManagerWaits, this, keyManager_->vaultExists(),
                [this, generation, done, onKey](Attempt<bool> exists) {
                    if (abandonIfStale(generation, done)) return;
                    if (!exists.succeeded()) {
                        failUnlock(unlockFailureText(exists.exception, exists.error, UnlockStep::storedKey), done);
                    } else if (*exists.value) {
                        awaitFuture(pools_.keyManagerWaits, this, keyManager_->unlock(unlockReason), onKey);
                    } else {
                        createFirstVault(generation, done);
                    }
                });
}

void ClipboardController::createFirstVault(QUuid generation, Completion<void> done) {
    auto create = [this, generation, done] {
        const bool requireUserPresence = deps_.settings.requireUnlockAuth();
        awaitFuture(pools_.keyManagerWaits, this, keyManager_->firstRunCreateVault(requireUserPresence),
                    [this, generation, done](Attempt<SymmetricKey> key) {
                        receiveKey(std::move(key), generation, done, UnlockStep::firstRun);
                    });
    };

    const std::filesystem::path directory = vaultDirectory();
    bool leftovers = false;
    try {
        leftovers = VaultLeftovers::exist(directory);
    } catch (const std::exception& e) {
        failUnlock(e.what(), done);
        return;
    }
    if (!leftovers) {
        create();
        return;
    }
    // Old vault files but no vault key. With a recovery form the old key may still come back
    // through the passphrase, so nothing is touched and no new key is made; without one the
    // files can never be opened again and are moved aside before a new vault starts.
    awaitFuture(pools_.keyManagerWaits, this, keyManager_->hasRecoveryPassphrase(),
                [this, generation, done, create](Attempt<bool> recovery) {
                    if (abandonIfStale(generation, done)) return;
                    if (recovery.value.value_or(false)) {
                        failUnlock(std::string("The vault's key is missing. ") + kRecoveryHint, done);
                        return;
                    }
                    setAsideKeylessVault(generation, done, create);
                });
}

void ClipboardController::setAsideKeylessVault(QUuid generation, Completion<void> done, std::function<void()> create) {
    const std::filesystem::path directory = vaultDirectory();
    std::filesystem::path aside;
    try {
        aside = VaultLeftovers::makeAsideFolder(directory, deps_.clock.now());
    } catch (const std::exception& e) {
        failUnlock(e.what(), done);
        return;
    }
    // The protector's handle goes along before the new keys replace it: should the wrapped
    // key come back (a backup), the files moved aside open again. Without it they never would,
    // so a handle that cannot be kept stops the first run.
    awaitFuture(pools_.keyManagerWaits, this, keyManager_->copyKeysTo(std::make_shared<FileSecretStore>(aside / "keys")),
                [this, generation, directory, aside, done, create](Attempt<std::monostate> copied) {
                    auto dropAside = [&aside] {
                        std::error_code ignored;
                        std::filesystem::remove_all(aside, ignored);  // it holds key copies only
                    };
                    if (abandonIfStale(generation, done)) {
                        dropAside();
                        return;
                    }
                    if (!copied.succeeded()) {
                        dropAside();
                        failUnlock(copied.error, done);
                        return;
                    }
                    try {
                        VaultLeftovers::moveInto(directory, aside);
                    } catch (const std::exception& e) {
                        tellMovedAside(kKeyMissing, aside);
                        failUnlock(e.what(), done);
                        return;
                    }
                    tellMovedAside(kKeyMissing, aside);
                    create();
                });
}

void ClipboardController::tellMovedAside(const QString& message, const std::filesystem::path& aside) {
    deps_.toasts.show(message.arg(QString::fromStdString(aside.filename().string())), ToastSymbol::failure);
}

bool ClipboardController::abandonIfStale(QUuid generation, const Completion<void>& done, bool keyHeld) {
    // A lock or a wipe came in between: nothing is created or moved for a vault no longer
    // wanted (a key made now would outlive the wipe that just deleted the keys), and a key
    // that arrived meanwhile is forgotten again.
    if (generation == generation_) return false;
    if (keyHeld) keyManager_->lock();
    setIsUnlocking(false);
    done.finish();
    return true;
}

void ClipboardController::receiveKey(Attempt<SymmetricKey> key, QUuid generation, Completion<void> done,
                                     UnlockStep step) {
    if (!key.succeeded()) {
        const std::string text = unlockFailureText(key.exception, key.error, step);
        if (step != UnlockStep::storedKey) {
            failUnlock(text, done);
            return;
        }
        // The stored key failed: where a recovery form exists, the passphrase is the way in.
        awaitFuture(pools_.keyManagerWaits, this, keyManager_->hasRecoveryPassphrase(),
                    [this, generation, done, text](Attempt<bool> recovery) {
                        if (abandonIfStale(generation, done)) return;
                        failUnlock(recovery.value.value_or(false) ? asSentence(text) + " " + kRecoveryHint : text, done);
                    });
        return;
    }
    const bool recovered = step == UnlockStep::recoveryPassphrase;
    // Locked while the key was on its way: forget it again.
    if (abandonIfStale(generation, done, true)) return;
    // Opened off the main thread: opening reads and decrypts the file's first pages, and may
    // have to wait for the write lock (a store of the vault before a lock may still be
    // writing, for seconds when it is large). Tracked like a store, so a wipe or a quit that
    // comes meanwhile waits for the files it may create.
    auto dek = std::make_shared<SymmetricKey>(std::move(*key.value));
    std::function<void()> openEnded = storeTasks_.begin();
    // Where the files of a vault whose database is gone went; set before the opening ends.
    auto aside = std::make_shared<std::optional<std::filesystem::path>>();
    runInBackground(
        pools_.userInitiated, this,
        [directory = vaultDirectory(), dek, writer = deps_.blobWriter, now = deps_.clock.now(), aside,
         detector = detector_] {
            // A new database is never made beside what one that is gone left: SQLite would
            // drop its log and the sweep its payloads, which the key still opens.
            if (VaultLeftovers::databaseMissing(directory)) *aside = VaultLeftovers::moveAside(directory, now);
            // Its lists mask the previews of secrets inside their reads, and keep them masked.
            auto masker = [detector](const Clip& clip, const Vault::ReadScope& read) {
                return redactedPreview(clip, read, detector);
            };
            return std::make_shared<Vault>(directory, std::move(*dek), writer, masker);
        },
        [this, generation, done, recovered, openEnded, aside](Attempt<std::shared_ptr<Vault>> opened) {
            openEnded();
            if (*aside) tellMovedAside(kDatabaseMissing, **aside);
            if (abandonIfStale(generation, done, true)) return;
            if (!opened.succeeded()) {
                // A key that opens nothing is not kept in memory.
                keyManager_->lock();
                failUnlock(vaultOpenFailureText(opened.exception, opened.error), done);
                return;
            }
            if (recovered) {
                restoreWrappedKey(std::move(*opened.value), generation, done);
                return;
            }
            sweepLeftovers(std::move(*opened.value), generation, done);
        });
}

void ClipboardController::sweepLeftovers(std::shared_ptr<Vault> opened, QUuid generation, Completion<void> done) {
    // The private copies and screenshot folders a stopped process left; those still in use
    // (an import or a screenshot that runs across a lock and unlock, another session's) are
    // locked and stay.
    (void)keyManager_->removeLeftovers();
    const std::filesystem::path temporary = deps_.temporaryDirectory;
    // The newest clips are read on the way, not after another turn of the main thread, which
    // at start may still be busy setting the program up: the read (a walk of the whole clip
    // table at a hundred thousand clips) runs meanwhile. Nothing is published before
    // finishUnlock, so the order stays: the newest clips, then capture.
    const bool readHead = !isDemo_;
    runInBackground(
        pools_.utility, this,
        [temporary, opened, readHead] {
            PrivateStoreCopy::removeStale(temporary);
            removeStaleScreenshots(temporary);
            return readHead ? std::optional(readNewest(*opened, unlockHeadLimit, true)) : std::nullopt;
        },
        [this, opened, generation, done](Attempt<std::optional<std::vector<Clip>>> head) {
            if (abandonIfStale(generation, done, true)) return;
            std::optional<std::vector<Clip>> read = std::move(head.value).value_or(std::nullopt);
            finishUnlock(opened, read ? std::move(*read) : std::vector<Clip>{}, read.has_value(), done);
            if (!head.succeeded()) tellIfHistoryDamaged(head.exception);
        });
}

void ClipboardController::sweepPayloadFolders(std::shared_ptr<Vault> opened) {
    // Once capture runs, so the start does not wait for it: the sweep holds the file's write
    // lock, where no insert is half done, neither through this vault nor through the vault of
    // before a lock whose stores go on, so a folder of a clip being stored is never taken.
    // The payload folders no clip names are moved aside, not deleted: the key still opens them.
    runInBackground(
        pools_.background, this,
        [opened, directory = vaultDirectory(), now = deps_.clock.now()] {
            opened->checkLeftLog();
            opened->makePayloadFilesPrivate();
            std::optional<std::filesystem::path> aside;
            try {
                // Asked once, for the first folder to move: none is made when nothing moves.
                opened->setAsideUnreferencedBlobFolders(
                    [&] { return *(aside = VaultLeftovers::makeAsideFolder(directory, now)); });
            } catch (...) {
                // A folder that cannot be listed is left for the next unlock.
            }
            return aside;
        },
        [this](Attempt<std::optional<std::filesystem::path>> aside) {
            if (aside.value && *aside.value) tellMovedAside(kPayloadsUnnamed, **aside.value);
        });
}

void ClipboardController::restoreWrappedKey(std::shared_ptr<Vault> opened, QUuid generation, Completion<void> done) {
    // The passphrase opened a vault whose stored key is gone or damaged (cut short, its handle
    // lost, its bytes altered): the recovered key (it just opened the database, so it is the vault's)
    // is wrapped again for the next launch. A new key is never made here; a stored key that
    // looks whole (and was not found altered) is left as it is, and a failure leaves the
    // passphrase as the way in.
    auto proceed = [this, opened, generation, done] { sweepLeftovers(opened, generation, done); };
    awaitFuture(pools_.keyManagerWaits, this, keyManager_->storedKeyIsWhole(),
                [this, generation, proceed](Attempt<bool> whole) {
                    if (generation != generation_ || whole.value.value_or(true)) {
                        proceed();
                        return;
                    }
                    awaitFuture(pools_.keyManagerWaits, this,
                                keyManager_->rekey(deps_.settings.requireUnlockAuth()),
                                [proceed](Attempt<std::monostate>) { proceed(); });
                });
}

void ClipboardController::failUnlock(const std::string& message, Completion<void> done) {
    setIsUnlocked(false);
    unlockFailure_ = QStringLiteral("Unlock failed: ") + QString::fromStdString(message);
    setStatus(unlockFailure_);
    setIsUnlocking(false);
    done.finish();
}

void ClipboardController::finishUnlock(std::shared_ptr<Vault> opened, std::vector<Clip> head, bool headRead,
                                       Completion<void> done) {
    vault_ = opened;
    setIsUnlocked(true);
    setStatus(QString());

    if (isDemo_) {
        try {
            if (opened->count() == 0) seedDemo(*opened);
        } catch (...) {
            // A vault that cannot be counted is left as it is.
        }
        refresh().then(this, [this, done] {
            setIsUnlocking(false);
            done.finish();
        });
        return;
    }

    const QUuid generation = generation_;
    // Read before any refresh of this vault could start: one started meanwhile (by a handler
    // of the unlock) answers later, and its list then follows.
    noteVaultActivity();
    // A head shorter than its limit lists every clip the vault holds.
    recentListed_ = headRead && head.size() < unlockHeadLimit;
    setRecentClips(std::move(head));
    // Only on the vault this unlock opened: a lock from a handler of the new list keeps
    // capture off.
    const auto current = [this, generation, opened] { return generation == generation_ && vault_ == opened; };
    if (!isTerminating() && current()) startCapture(opened);
    setIsUnlocking(false);
    done.finish();
    if (!current()) return;
    // A full head may have more behind it: the whole list follows while capture runs.
    if (recentClips_.size() >= unlockHeadLimit) refreshOpened(recentLimit);
    sweepPayloadFolders(opened);
}

void ClipboardController::lock() {
    storeUnseenCopy();
    generation_ = QUuid::createUuid();
    stopImports(ImportStop::lock);
    removeCaptureCallbacks();
    deps_.quickLook.hide();
    deps_.previewCache.clear();
    endScreenshotTool();
    closeVault();
    // What was last copied, held for capture: nothing the user copied stays behind the lock.
    deps_.pasteboard.forgetContent();
    // Queued on the key manager before anything a later unlock asks of it.
    keyManager_->lock();
    scheduleMemoryRelease(lockRelease_);
}

void ClipboardController::closeVault() {
    removeCaptureCallbacks();
    engine_->stop();
    cancelSweep();
    // Work still under way keeps the vault a while; the previews it kept go now.
    if (vault_) vault_->dropPreviews();
    vault_.reset();
    setIsUnlocked(false);
    setIsCapturing(false);
    pendingChanges_ = {};  // what was stored before the lock is no news for the next unlock
    historyDamageTold_ = false;
    storedSinceRead_.clear();
    recentListed_ = false;
    setRecentClips({});
    lastCaptureDigest_.reset();
    lastCaptureClip_.reset();
}

bool ClipboardController::canRequireUserPresence() const {
    return deps_.keyProtector && deps_.keyProtector->canRequireUserPresence();
}

QFuture<bool> ClipboardController::setRequireUnlockAuth(bool required) {
    Completion<bool> done;
    const auto rekey = [this, required, done] {
        awaitFuture(pools_.keyManagerWaits, this, keyManager_->rekey(required),
                    [this, required, done](Attempt<std::monostate> rekeyed) {
                        if (!rekeyed.succeeded()) {
                            done.finish(false);
                            return;
                        }
                        deps_.settings.setRequireUnlockAuth(required);
                        done.finish(true);
                    });
    };
    if (required || isUnlocked_) {
        rekey();
        return done.future();
    }
    // Before the first vault there is no key to wrap again: the setting is all there is, and a
    // requirement this computer cannot meet would otherwise keep the first run from ever
    // making one.
    awaitFuture(pools_.keyManagerWaits, this, keyManager_->vaultExists(), [this, done, rekey](Attempt<bool> exists) {
        if (exists.succeeded() && !*exists.value) {
            deps_.settings.setRequireUnlockAuth(false);
            done.finish(true);
            return;
        }
        rekey();
    });
    return done.future();
}

QFuture<bool> ClipboardController::setRecoveryPassphrase(std::string passphrase) {
    Completion<bool> done;
    awaitFuture(pools_.keyManagerWaits, this, keyManager_->setRecoveryPassphrase(std::move(passphrase)),
                [done](Attempt<std::monostate> stored) { done.finish(stored.succeeded()); });
    return done.future();
}

QFuture<bool> ClipboardController::prepareForTermination() {
    Completion<bool> done;
    ++terminationsRunning_;
    const bool pausedBefore = vault_ != nullptr && !engine_->isRunning();
    stopCaptureForTermination();
    // A screenshot selection still open would otherwise hold the quit until the user ends it,
    // and an import of thousands of clips for as long as it takes.
    endScreenshotTool();
    stopImports(ImportStop::termination);
    // A wipe asked for before the quit, or while it waits, ends before the quit decides: the
    // history it destroys needs no clearing, and the program never ends halfway through it.
    auto afterWipes = [this, done, pausedBefore] {
        if (!deps_.settings.clearHistoryOnQuit()) {
            endTermination(done, true);
        } else if (vault_) {
            clearHistoryForTermination(done, pausedBefore);
        } else {
            clearLockedHistoryForTermination(done, pausedBefore);
        }
    };
    waitForStores([this, afterWipes] { wipes_.whenEmpty(afterWipes); });
    return done.future();
}

void ClipboardController::clearLockedHistoryForTermination(Completion<bool> done, bool pausedBefore) {
    auto unlockThenClear = [this, done, pausedBefore] {
        unlockAndStart().then(this, [this, done, pausedBefore] {
            stopCaptureForTermination();
            if (!vault_) {
                const QString problem =
                    unlockFailure_.isEmpty() ? QStringLiteral("The vault could not be unlocked.") : unlockFailure_;
                setStatus(QStringLiteral("Unlock to clear history before quitting."));
                endRefusedTermination(done, pausedBefore, problem);
                return;
            }
            clearHistoryForTermination(done, pausedBefore);
        });
    };
    // An unlock already under way answers this quit: another quit's at once (that quit clears),
    // the launch's once it ends, since the vault it opens is the history to clear (asked at
    // once, it would answer with no vault yet).
    if (isUnlocking_ && terminationsRunning_ > 1) {
        unlockThenClear();
        return;
    }
    if (isUnlocking_) {
        auto waiting = std::make_shared<QMetaObject::Connection>();
        *waiting = connect(this, &ClipboardController::isUnlockingChanged, this, [this, waiting, unlockThenClear] {
            if (isUnlocking_) return;
            disconnect(*waiting);
            unlockThenClear();
        });
        return;
    }
    // Without a vault key and without a recovery record nothing can ever open a history here:
    // there is nothing to clear, and unlocking would only make a new vault (after a wipe, one
    // the user just destroyed).
    awaitFuture(pools_.keyManagerWaits, this, keyManager_->vaultExists(),
                [this, done, unlockThenClear](Attempt<bool> exists) {
                    if (exists.value.value_or(true)) {
                        unlockThenClear();
                        return;
                    }
                    awaitFuture(pools_.keyManagerWaits, this, keyManager_->hasRecoveryPassphrase(),
                                [this, done, unlockThenClear](Attempt<bool> recovery) {
                                    if (recovery.value.value_or(false)) {
                                        unlockThenClear();
                                    } else {
                                        endTermination(done, true);
                                    }
                                });
                });
}

void ClipboardController::endTermination(Completion<bool> done, bool mayQuit) {
    --terminationsRunning_;
    wipes_.whenEmpty([done, mayQuit] { done.finish(mayQuit); });
}

void ClipboardController::endRefusedTermination(Completion<bool> done, bool pausedBefore, QString problem) {
    terminationProblem_ = std::move(problem);
    // The program goes on: capture comes back as the quit found it, unless another quit or a
    // wipe still runs, no vault is open, or this is the demo (which never captures).
    if (terminationsRunning_ == 1 && vault_ && !isDemo_) startCapture(vault_, !pausedBefore);
    endTermination(done, false);
}

void ClipboardController::stopCaptureForTermination() {
    engine_->stop();
    removeCaptureCallbacks();
    cancelSweep();
}

void ClipboardController::waitForStores(std::function<void()> then) { storeTasks_.whenEmpty(std::move(then)); }

void ClipboardController::stopImports(ImportStop why) {
    for (const auto& stop : importStops_) {
        ImportStop none = ImportStop::none;
        stop->compare_exchange_strong(none, why);
    }
}

void ClipboardController::clearHistoryForTermination(Completion<bool> done, bool pausedBefore) {
    std::shared_ptr<Vault> vault = vault_;
    const std::filesystem::path directory = vaultDirectory();
    auto clear = [vault, directory] {
        vault->clearHistory();
        // What a start moved aside is history this key (or the wrapped key put back) still
        // opens: a history cleared on quit must not live on there.
        const std::vector<std::string> remaining = VaultLeftovers::removeMovedAside(directory);
        if (!remaining.empty()) {
            std::string names;
            for (const std::string& name : remaining) names += (names.empty() ? "" : ", ") + name;
            throw std::runtime_error("could not remove " + names);
        }
    };
    runInBackground(pools_.userInitiated, this, clear,
                    [this, done, pausedBefore](Attempt<std::monostate> cleared) {
                        if (cleared.succeeded()) {
                            lock();
                            endTermination(done, true);
                        } else {
                            // The clips may be gone although the clear failed: the list read
                            // before must neither be shown nor have new copies joined to it.
                            refreshAfterEdit();
                            setStatus(QStringLiteral("History could not be cleared. Quit cancelled."));
                            endRefusedTermination(done, pausedBefore,
                                                  QStringLiteral("Clearing the history failed: ") +
                                                      QString::fromStdString(cleared.error));
                        }
                    });
}

}  // namespace tovra
