#pragma once
#include <QFuture>
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <memory>

#include "controller/Async.h"
#include "controller/ClipboardController.h"
#include "controller/ConsoleToastCenter.h"
#include "controller/QtScheduler.h"
#include "controller/Settings.h"
#include "controller/WebsitePreviewCache.h"
#include "platform/Clock.h"
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeFrontmostApplication.h"
#include "platform/fake/FakeGlobalPointerClicks.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeScreenshotTool.h"
#include "platform/fake/FakeSyntheticKeyboard.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "ui/surfaces/ChromeServices.h"
#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

// The controller's toasts while rendering: the toast is rendered as a surface of its own.
class SilentToastCenter final : public ToastCenter {
public:
    void show(const QString&, const QString&, const std::optional<QString>&, const std::optional<QString>&) override {}
};

// A copy the stage makes: what an application put on the clipboard.
struct KindSample;

// The vault a surface is rendered from.
enum class StageState {
    none,       // the surface shows no vault content
    locked,     // the demo vault, not unlocked
    empty,      // an unlocked vault without clips
    populated,  // the unlocked demo vault with its sample clips
    secret,     // an unlocked vault holding one clip with a secret
    unlockFailed,  // the demo vault after an unlock that failed: its status holds the error
    kinds,      // an unlocked vault holding one clip of each kind group, each from its own app
    longWords,  // an unlocked vault of pinned clips with words wider than a tile or a pane: a
                // long e-mail address, a masked key beside a run of base64, a long link
};


// Everything a surface needs to be built offscreen: a controller on fakes in one of the
// states above (its vault and keys in a throw-away folder), settings of its own, and the
// chrome services with manual time (so animations are rendered settled). Main thread only.
class ScreenshotStage {
public:
    ScreenshotStage();
    ~ScreenshotStage();

    // Builds the controller in `state`; the future finishes on the main thread once the
    // state is reached (at once for locked and none).
    QFuture<void> prepare(StageState state);

    // The throw-away folder the vault and settings live in.
    QString folder() const { return folder_.path(); }
    ClipboardController& controller() { return *controller_; }
    Settings& settings() { return *settings_; }
    ToastCenter& toasts() { return toasts_; }
    WebsitePreviewCache& previewCache() { return previewCache_; }
    ChromeServices chrome() { return {preferences_, windowSystem_, &clicks_}; }
    ManualScheduler& chromeScheduler() { return chromeScheduler_; }
    ManualClock& chromeClock() { return chromeClock_; }
    FakeSyntheticKeyboard& keyboard() { return keyboard_; }
    FakeScreenshotTool& screenshotTool() { return screenshots_; }
    // In the `kinds` stage: the stored clip of each kind group, in the order above.
    std::vector<std::pair<QString, Clip>> kindClips() const;

private:
    // Copies the samples one at a time, each from its application; `ready` once all are stored.
    void copyInTurn(std::deque<KindSample> samples, Completion<void> ready);

    QTemporaryDir folder_;
    std::unique_ptr<Settings> settings_;
    FakePasteboard pasteboard_;
    FakeFrontmostApplication frontmost_;
    QtScheduler scheduler_;
    SystemClock clock_;
    FakeSyntheticKeyboard keyboard_;
    FakeScreenshotTool screenshots_;
    SilentToastCenter toasts_;
    NoQuickLookCenter quickLook_;
    WebsitePreviewCache previewCache_;
    FakeAccessibilityPreferences preferences_;
    FakeWindowSystem windowSystem_{false};
    FakeGlobalPointerClicks clicks_;
    ManualClock chromeClock_;
    ManualScheduler chromeScheduler_{chromeClock_};
    std::unique_ptr<ClipboardController> controller_;
    int generation_ = 0;
};

}  // namespace tovra
