#pragma once
// The controller over the platform fakes on a vault folder, as the surfaces' benchmarks run
// it: the vault's keys are read from `<vault>/keys`, the settings from `settingsFile`; payload
// files are written by `blobWriter` (the vault's own writer when null).
#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench/support/UiBench.h"
#include "controller/ClipboardController.h"
#include "controller/ConsoleToastCenter.h"
#include "controller/QtScheduler.h"
#include "controller/Settings.h"
#include "controller/WebsitePreviewCache.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "platform/Clock.h"
#include "platform/UnavailableSecureEnclave.h"
#include "platform/fake/FakeFrontmostApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeScreenshotTool.h"
#include "platform/fake/FakeSyntheticKeyboard.h"

namespace tovra::bench {

// Prints every toast as the console program does and counts the copies it said were saved: a
// benchmark waits for a copy to be stored whether or not it reaches the newest clips (a vault
// whose pinned clips fill them).
class SavesCountingToastCenter final : public ToastCenter {
public:
    void show(const QString& message, const QString& systemImage, const std::optional<QString>& sourceBundleID,
              const std::optional<QString>& sourceAppName) override {
        if (message == QLatin1String("Saved to Tovra")) ++saved;
        console_.show(message, systemImage, sourceBundleID, sourceAppName);
    }
    int saved = 0;

private:
    ConsoleToastCenter console_{stderr};
};

struct BenchController {
    BenchController(const std::filesystem::path& vault, const std::filesystem::path& settingsFile,
                    std::shared_ptr<BlobFileWriter> blobWriter = nullptr)
        : settings(QString::fromStdString(settingsFile.string())) {
        controller = std::make_unique<ClipboardController>(ControllerDependencies{
            .pasteboard = pasteboard,
            .frontmost = frontmost,
            .scheduler = scheduler,
            .clock = clock,
            .keyboard = keyboard,
            .screenshots = screenshots,
            .settings = settings,
            .toasts = toasts,
            .quickLook = quickLook,
            .previewCache = previewCache,
            .keyProtector = std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
            .secretStore = std::make_shared<FileSecretStore>(vault / "keys"),
            .vaultDirectory = vault,
            .temporaryDirectory = vault / "tmp",
            .arguments = {QStringLiteral("tovra")},
            .demoEnvironmentValue = std::nullopt,
            .bundleIdentifier = QStringLiteral("app.tovra"),
            .blobWriter = std::move(blobWriter),
        });
    }

    // Unlocks the vault and starts capture; false (said on standard error) when that fails.
    bool unlock() {
        auto unlocked = controller->unlockAndStart();
        if (spinUntil([&] { return unlocked.isFinished(); }, 120000) && controller->isUnlocked()) return true;
        std::fprintf(stderr, "unlock failed: %s\n", controller->status().toUtf8().constData());
        return false;
    }

    Settings settings;
    FakePasteboard pasteboard;
    FakeFrontmostApplication frontmost;
    QtScheduler scheduler;
    SystemClock clock;
    FakeSyntheticKeyboard keyboard;
    FakeScreenshotTool screenshots;
    SavesCountingToastCenter toasts;
    NoQuickLookCenter quickLook;
    WebsitePreviewCache previewCache;
    std::unique_ptr<ClipboardController> controller;
};

}  // namespace tovra::bench
