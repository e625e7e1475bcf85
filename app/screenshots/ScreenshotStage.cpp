/*
 * Puts the program's controller into one vault state at a time so that a surface can be pictured
 * in it. Each call to prepare drops the previous controller, builds a new one in a folder of its
 * own, starts whatever the state needs and returns a future that finishes once it is reached. The
 * pasteboard, clock, scheduler and settings are members of the stage, so they carry over from one
 * state to the next.
 */
#include "app/screenshots/ScreenshotStage.h"

#include "controller/Async.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "platform/UnavailableSecureEnclave.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

// A copied text that holds an access key: stored flagged, its preview redacted.
constexpr std::string_view kSecretText = "deploy with AKIAQW3RTZ8UV5XY2BND before friday";

}  // namespace

ScreenshotStage::ScreenshotStage()
    : settings_(std::make_unique<Settings>(folder_.filePath(QStringLiteral("config/Tovra.conf")))) {
    // The renders show a user who has been through the first run.
    settings_->setValue(QStringLiteral("didOnboard"), true);
}

// Ends the controller while the members it was built from still exist, whatever order they are
// declared in.
ScreenshotStage::~ScreenshotStage() { controller_.reset(); }

QFuture<void> ScreenshotStage::prepare(StageState state) {
    controller_.reset();
    // The number goes up before use, so a call that finds 4 works in "stage-5" and never meets
    // keys or a vault left by an earlier state.
    const fs::path root = fs::path(folder_.path().toStdString()) / ("stage-" + std::to_string(++generation_));
    fs::create_directories(root / "tmp");
    // Populated and empty take the same unlock path below; this flag is all that tells them apart.
    const bool demo = state == StageState::locked || state == StageState::populated || state == StageState::none ||
                      state == StageState::unlockFailed;
    controller_ = std::make_unique<ClipboardController>(ControllerDependencies{
        .pasteboard = pasteboard_,
        .frontmost = frontmost_,
        .scheduler = scheduler_,
        .clock = clock_,
        .keyboard = keyboard_,
        .html = html_,
        .screenshots = screenshots_,
        .settings = *settings_,
        .toasts = toasts_,
        .quickLook = quickLook_,
        .previewCache = previewCache_,
        .keyProtector = std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
        .secretStore = std::make_shared<FileSecretStore>(root / "keys"),
        .vaultDirectory = root / "vault",
        .temporaryDirectory = root / "tmp",
        .arguments = demo ? QStringList{QStringLiteral("tovra"), QStringLiteral("--demo")}
                          : QStringList{QStringLiteral("tovra")},
        .demoEnvironmentValue = std::nullopt,
        .bundleIdentifier = QStringLiteral("app.tovra"),
        .blobWriter = nullptr,
    });

    Completion<void> ready;
    switch (state) {
        case StageState::none:
        case StageState::locked:
            ready.finish();
            break;
        case StageState::empty:
        case StageState::populated:
            // With the controller as context, the continuation is not run on one that a later
            // prepare has destroyed.
            controller_->unlockAndStart().then(controller_.get(), [ready] { ready.finish(); });
            break;
        case StageState::unlockFailed:
            // A recovery passphrase where none was ever set: refused, the vault stays locked.
            controller_->unlockAndStart(std::string("not the recovery passphrase"))
                .then(controller_.get(), [ready] { ready.finish(); });
            break;
        case StageState::secret: {
            ClipboardController* controller = controller_.get();
            controller->unlockAndStart().then(controller, [this, controller, ready] {
                // Connected before the copy below, so a change signalled during the copy is not
                // missed. The signal may come with an empty list or more than once; the check
                // finishes the future on the first non-empty list only.
                QObject::connect(controller, &ClipboardController::recentClipsChanged, controller, [controller, ready] {
                    if (!controller->recentClips().empty() && !ready.future().isFinished()) ready.finish();
                });
                pasteboard_.copyTextFromOtherApplication(kSecretText);
            });
            break;
        }
    }
    return ready.future();
}

}  // namespace tovra
