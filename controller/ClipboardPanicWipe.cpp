// The panic wipe: history, payload files and key material gone in one operation.
#include <array>

#include "controller/ClipboardController.h"
#include "controller/VaultLeftovers.h"
#include "core/PosixFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace tovra {

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 4> kVaultFiles{"vault.sqlite", "vault.sqlite-wal", "vault.sqlite-shm", "blobs"};

// Stands in the vault folder from before the keys go until everything went: a process ended
// halfway (killed, the power gone) leaves it, and the next start finishes the wipe.
constexpr const char* kWipeMarker = "wipe-unfinished";

// Best effort: a folder that takes no file (a full disk) does not stop the wipe itself.
void markWipeBegun(const fs::path& directory) {
    const fs::path marker = directory / kWipeMarker;
    {
        const posix::FileDescriptor fd(
            ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, posix::privateFileMode));
        if (fd.get() < 0) return;
        ::fsync(fd.get());
    }
    try {
        posix::syncDirectory(directory, "vault folder");
    } catch (const std::exception&) {
    }
}

// Removes the database files and the blob folder; returns the names still there afterwards.
std::vector<std::string> removeVaultFiles(const fs::path& directory) {
    std::vector<std::string> remaining;
    for (const char* name : kVaultFiles) {
        const fs::path path = directory / name;
        std::error_code error;
        fs::remove_all(path, error);  // a missing file is no failure; the next is tried anyway
        std::error_code probe;
        const bool stillThere = fs::exists(fs::symlink_status(path, probe));
        if (stillThere || (probe && probe != std::errc::no_such_file_or_directory)) remaining.emplace_back(name);
    }
    // What a start moved aside is the same history (under an older key, or this one).
    for (std::string& folder : VaultLeftovers::removeMovedAside(directory)) remaining.push_back(std::move(folder));
    return remaining;
}

}  // namespace

bool ClipboardController::wipeWasInterrupted() const {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(vaultDirectory() / kWipeMarker, ignored));
}

QFuture<bool> ClipboardController::panicWipe() {
    Completion<bool> done;
    ++terminationsRunning_;  // drafts are dropped and no unlock starts capture
    std::function<void()> ended = wipes_.begin();
    // Before the lock, which would have an import say it was stopped by a lock.
    stopImports(ImportStop::termination);
    std::shared_ptr<Vault> oldVault = vault_;
    lock();
    // Stores already under way finish against the old vault before it is emptied.
    waitForStores([this, oldVault, done, ended] {
        wipeInTurn_.whenEmpty([this, oldVault, done, ended] {
            std::function<void()> turnEnded = wipeInTurn_.begin();
            runInBackground(pools_.utility, this, [directory = vaultDirectory()] { markWipeBegun(directory); },
                            [this, oldVault, done, ended, turnEnded](Attempt<std::monostate>) {
                                wipeKeys(oldVault, done, [ended, turnEnded] {
                                    turnEnded();
                                    ended();
                                });
                            });
        });
    });
    return done.future();
}

void ClipboardController::wipeKeys(std::shared_ptr<Vault> oldVault, Completion<bool> done,
                                   std::function<void()> ended) {
    awaitFuture(pools_.keyManagerWaits, this, keyManager_->panicWipeKeys(),
                [this, oldVault, done, ended](Attempt<bool> keys) {
                    const bool keysGone = keys.value.value_or(false);
                    if (!oldVault) {
                        wipeFiles(keysGone, done, ended);
                        return;
                    }
                    runInBackground(pools_.userInitiated, this, [oldVault] { oldVault->panicWipe(); },
                                    // An error here is covered by removing the files below.
                                    [this, keysGone, done, ended](Attempt<std::monostate>) {
                                        wipeFiles(keysGone, done, ended);
                                    });
                });
}

void ClipboardController::wipeFiles(bool keysGone, Completion<bool> done, std::function<void()> ended) {
    // Whatever an unlock or a capture did during the awaits is closed again.
    closeVault();

    const fs::path directory = vaultDirectory();
    const fs::path temporary = deps_.temporaryDirectory;
    runInBackground(pools_.utility, this,
                    [directory, temporary, keysGone] {
                        // A picture a stopped process left shows the screen as the history did.
                        removeStaleScreenshots(temporary);
                        std::vector<std::string> remaining = removeVaultFiles(directory);
                        if (keysGone && remaining.empty()) {
                            std::error_code ignored;
                            fs::remove(directory / kWipeMarker, ignored);
                        }
                        return remaining;
                    },
                    [this, keysGone, done, ended](Attempt<std::vector<std::string>> removal) {
                        std::vector<std::string> remaining =
                            removal.value.value_or(std::vector<std::string>(kVaultFiles.begin(), kVaultFiles.end()));
                        if (!keysGone) remaining.insert(remaining.begin(), "key entries");
                        if (remaining.empty()) {
                            setStatus(QStringLiteral("Vault wiped."));
                        } else {
                            // A wipe that left something behind must not read as done.
                            QStringList names;
                            for (const std::string& name : remaining) names << QString::fromStdString(name);
                            setStatus(QStringLiteral("Wipe incomplete \u2014 could not remove: ") +
                                      names.join(QStringLiteral(", ")));
                        }
                        --terminationsRunning_;
                        // A quit that waited for the wipe goes on from here.
                        ended();
                        done.finish(remaining.empty());
                    });
}

}  // namespace tovra
