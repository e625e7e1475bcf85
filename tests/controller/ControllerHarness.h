#pragma once
// A controller on fakes: in-memory clipboard and desktop, a manual clock driving the timers,
// recording services, settings in a private INI file and key files in a private folder.
#include <gtest/gtest.h>

#include <QFuture>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "controller/WebsitePreviewCache.h"
#include "crypto/FileSecretStore.h"
#include "crypto/VaultKeyManager.h"
#include "platform/fake/FakeFrontmostApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeScreenshotTool.h"
#include "platform/fake/FakeSyntheticKeyboard.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "tests/controller/RecordingServices.h"
#include "tests/controller/TestKeyParts.h"
#include "tests/support/TempDir.h"

namespace tovra::test {

constexpr int kDeadlineMs = 20000;

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = kDeadlineMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

template <typename T>
bool settle(const QFuture<T>& future) {
    return waitFor([&] { return future.isFinished(); });
}

// Of any list of clips: a vector, or the gallery's deque.
template <typename List>
std::vector<std::string> previews(const List& clips) {
    std::vector<std::string> out;
    for (const Clip& clip : clips) out.push_back(clip.preview);
    return out;
}

class ControllerHarness {
public:
    ControllerHarness()
        : settings(QString::fromStdString((dir / "config" / "Tovra.conf").string())),
          scheduler(clock),
          protector(std::make_shared<PromptingKeyProtector>()),
          store(std::make_shared<FileSecretStore>(dir / "keystore")),
          writer(std::make_shared<GatedBlobWriter>()) {
        std::filesystem::create_directories(dir / "tmp");
    }

    std::filesystem::path vaultDirectory() const { return dir / "data" / "Tovra"; }

    std::unique_ptr<ClipboardController> make() {
        return std::make_unique<ClipboardController>(ControllerDependencies{
            .pasteboard = pasteboard,
            .frontmost = frontmost,
            .scheduler = scheduler,
            .clock = clock,
            .keyboard = keyboard,
            .screenshots = screenshotsOverride ? *screenshotsOverride : screenshots,
            .settings = settings,
            .toasts = toasts,
            .quickLook = quickLookOverride ? *quickLookOverride : quickLook,
            .previewCache = previewCache,
            .keyProtector = keyProtectorOverride ? keyProtectorOverride : protector,
            .secretStore = secretStoreOverride ? secretStoreOverride : store,
            .vaultDirectory = vaultDirectory(),
            .temporaryDirectory = dir / "tmp",
            .arguments = arguments,
            .demoEnvironmentValue = demoEnvironmentValue,
            .bundleIdentifier = QStringLiteral("app.tovra"),
            .blobWriter = writer,
            .importer = importer,
        });
    }

    // A key manager over the same key files, as another launch of the program would build.
    std::unique_ptr<VaultKeyManager> keyManager() { return std::make_unique<VaultKeyManager>(protector, store); }

    // Runs unlockAndStart to its end.
    static void unlock(ClipboardController& controller, std::optional<std::string> passphrase = std::nullopt) {
        ASSERT_TRUE(settle(controller.unlockAndStart(std::move(passphrase))));
    }

    // Another application copies a text; the next poll tick sees it.
    void copy(std::string_view text) {
        pasteboard.copyTextFromOtherApplication(text);
        scheduler.advance(std::chrono::milliseconds(200));
    }

    // Copies and waits until the copy led to the toast of its outcome: stored, refused as a
    // secret, too large or failed. Any toast would do for a test that then looks at it, but a
    // late one of an earlier action would end the wait before the store.
    void copyAndWaitForToast(std::string_view text) {
        const std::size_t before = toasts.shown.size();
        copy(text);
        const auto outcome = [](const QString& message) {
            return message == QStringLiteral("Saved to Tovra") || message.startsWith(QStringLiteral("Secret detected")) ||
                   message.startsWith(QStringLiteral("Too large to keep")) ||
                   message == QStringLiteral("Couldn't save clip");
        };
        ASSERT_TRUE(waitFor([&] {
            for (std::size_t i = before; i < toasts.shown.size(); ++i)
                if (outcome(toasts.shown[i].message)) return true;
            return false;
        })) << text;
    }

    // The timers scheduled and not yet spent or cancelled, but for the idle-memory release,
    // which every answer of the vault starts again while no surface is open.
    std::size_t activeTimersButMemoryRelease() const {
        std::size_t count = 0;
        for (const ManualScheduler::Request& request : scheduler.requests()) {
            if (scheduler.isActive(request.id) && request.interval != ClipboardController::memoryReleaseDelay) ++count;
        }
        return count;
    }

    TempDir dir;
    Settings settings;
    FakePasteboard pasteboard;
    FakeFrontmostApplication frontmost;
    ManualClock clock;
    ManualScheduler scheduler;
    FakeSyntheticKeyboard keyboard;
    FakeScreenshotTool screenshots;
    RecordingToastCenter toasts;
    RecordingQuickLookCenter quickLook;
    QuickLookCenter* quickLookOverride = nullptr;
    WebsitePreviewCache previewCache;
    std::shared_ptr<PromptingKeyProtector> protector;
    std::shared_ptr<const KeyProtector> keyProtectorOverride;
    std::shared_ptr<FileSecretStore> store;
    std::shared_ptr<SecretStore> secretStoreOverride;
    ScreenshotTool* screenshotsOverride = nullptr;
    std::shared_ptr<const ClipImporter> importer;
    std::shared_ptr<GatedBlobWriter> writer;
    QStringList arguments{QStringLiteral("tovra")};
    std::optional<std::string> demoEnvironmentValue;
};

}  // namespace tovra::test
