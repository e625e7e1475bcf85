#pragma once
#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Async.h"
#include "app/BackgroundPools.h"
#include "app/ControllerDependencies.h"
#include "capture/CaptureEngine.h"
#include "core/Clip.h"
#include "core/ClipDraft.h"
#include "crypto/VaultKeyManager.h"
#include "detect/SecretDetector.h"
#include "paste/PasteAction.h"
#include "platform/FrontmostApplication.h"
#include "platform/Scheduler.h"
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
    static constexpr std::size_t previewLength = 280;
    static inline const char* const unlockReason = "Unlock your Tovra clipboard vault";

    explicit ClipboardController(ControllerDependencies dependencies, QObject* parent = nullptr);
    // Waits for background jobs still running; results they deliver afterwards are dropped.
    ~ClipboardController() override;
    ClipboardController(const ClipboardController&) = delete;
    ClipboardController& operator=(const ClipboardController&) = delete;

    // ---- published state
    const std::vector<Clip>& recentClips() const { return recentClips_; }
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

    // ---- state and lifecycle
    // Republishes the newest clips (secret-bearing previews redacted). Completes on the main
    // thread once the list was applied or dropped.
    QFuture<void> refresh();
    // Obtains the data key (creating it on the first run, or from the recovery passphrase),
    // opens the vault, publishes the newest clips and starts capture (demo mode: seeds an
    // empty vault instead). Returns at once while an unlock runs or the vault is open.
    QFuture<void> unlockAndStart(std::optional<std::string> recoveryPassphrase = std::nullopt);
    // Stops capture and the sweep, closes the vault, clears the published state and makes
    // every running job's result stale; the key manager forgets the key.
    void lock();
    // Rewraps the data key to a key that does or does not ask for the user's presence; true
    // (and the setting written) when it was done.
    QFuture<bool> setRequireUnlockAuth(bool required);
    // Stops capture, waits for stores in progress and clears history when the user asked for
    // it; true when the program may quit now.
    QFuture<bool> prepareForTermination();

    // ---- capture
    // Pauses or resumes capture while unlocked.
    void toggleCapture();
    // The text of every text representation of a draft, joined by line feeds; absent when
    // there is none.
    static std::optional<std::string> draftText(const ClipDraft& draft, PasteAction& paster);
    // A draft's capture digest: SHA-256 over, per representation in order, the text
    // "<item index>:<type>:<byte count>:" and then the payload bytes.
    static QByteArray captureDigest(const ClipDraft& draft);
    // When a clip captured at `from` expires under the given retention settings; absent for
    // never. Far-off dates saturate instead of overflowing.
    static std::optional<Timestamp> expiryDate(ClipKind kind, Timestamp from, std::int64_t retentionDays,
                                               std::int64_t screenshotRetentionHours);

    static bool isTextType(const std::string& uti);

signals:
    void recentClipsChanged();
    void isUnlockedChanged();
    void isUnlockingChanged();
    void isCapturingChanged();
    void excludedBundleIDsChanged();
    void statusChanged();
    void onWillCaptureChanged();
    void onDidCaptureChanged();

private:
    struct SweepTask {
        Scheduler::TimerID timer = 0;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };

    // Published-field writers: silent when the value is unchanged.
    void setRecentClips(std::vector<Clip> clips);
    void setIsUnlocked(bool value);
    void setIsUnlocking(bool value);
    void setIsCapturing(bool value);
    void setExcludedBundleIDs(QStringList ids);

    // Lifecycle steps (ClipboardLifecycle.cpp).
    void obtainKey(std::optional<std::string> passphrase, QUuid generation, Completion<void> done);
    void createFirstVault(QUuid generation, Completion<void> done);
    void receiveKey(Attempt<SymmetricKey> key, QUuid generation, Completion<void> done);
    void failUnlock(const std::string& message, Completion<void> done);
    void finishUnlock(std::shared_ptr<Vault> opened, Completion<void> done);
    void stopCaptureForTermination();
    void waitForCaptureTasks(std::function<void()> then);
    void clearHistoryForTermination(Completion<bool> done);

    // Capture pipeline (ClipboardCapture.cpp).
    void startCapture(std::shared_ptr<Vault> vault);
    void acceptDraft(std::shared_ptr<ClipDraft> draft, std::shared_ptr<Vault> vault, QUuid captureGeneration);
    void handle(std::shared_ptr<ClipDraft> draft, std::shared_ptr<Vault> vault, std::function<void()> finished);
    std::optional<Timestamp> expiry(ClipKind kind, Timestamp from) const;
    void startExpirySweep();
    void scheduleSweep(std::shared_ptr<bool> cancelled);
    void runSweep(std::shared_ptr<bool> cancelled);
    void cancelSweep();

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
    bool isCapturingScreenshot_ = false;
    std::filesystem::path demoDirectory_;
    QUuid generation_;
    bool isTerminating_ = false;
    std::map<QUuid, QFuture<void>> captureTasks_;
    std::optional<RunningApplication> pasteTarget_;

    // Last, so background jobs are waited for before anything they report to goes away.
    BackgroundPools pools_;
};

}  // namespace tovra
