// The surfaces `make screenshots` renders, one registration each.
#include <QWidget>

#include <memory>

#include "app/screenshots/ScreenshotRegistry.h"
#include "controller/ToastCenter.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/PanelToastCenter.h"
#include "ui/chrome/WidgetRender.h"
#include "paste/Permissions.h"
#include "ui/onboarding/OnboardingScreenshots.h"
#include "ui/settings/LoginItem.h"
#include "ui/library/LibraryScreenshots.h"
#include "ui/surfaces/PlaceholderSurfaces.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

// The toast after its entrance has settled.
SurfaceShot toast(QString state, QString message, QString symbol, std::optional<QString> app = std::nullopt) {
    // The lambda holds its own copies of the texts, because it runs long after this call has
    // returned.
    return {QStringLiteral("toast"), std::move(state), StageState::none,
            [message, symbol, app](ScreenshotStage& stage) {
                ChromeServices chrome = stage.chrome();
                PanelToastCenter toasts(chrome.preferences, chrome.windowSystem, stage.chromeScheduler(),
                                        stage.chromeClock());
                // The application identifier goes along only when a name is given:
                // "pasted-from-app" passes both, "copied" passes neither.
                toasts.show(message, symbol, app ? std::optional<QString>(QStringLiteral("org.example.app")) : std::nullopt,
                            app);
                // Time is moved by hand on the scheduler the toast centre was built with, so this
                // has to come after show and before the picture is taken.
                stage.chromeScheduler().advance(600ms);
                return renderWidget(*toasts.panel());
            }};
}

// A surface not built yet: its titled placeholder frame.
template <typename Make>
SurfaceShot placeholder(QString surface, Make make) {
    // The fixed state names the file: the surface "popover" is written as
    // "popover-placeholder.png".
    return {std::move(surface), QStringLiteral("placeholder"), StageState::locked, [make](ScreenshotStage& stage) {
                // Held as a QWidget pointer so that make may return a derived type, as the
                // settings-general lambda does; the widget lives until its picture has been
                // rendered.
                std::unique_ptr<QWidget> widget = make(stage);
                return renderWidget(*widget);
            }};
}

// Pictures never finish the flow, so nothing asks for the login item.
class PictureLoginItem final : public LoginItem {
public:
    // A fixed answer, so the pictures do not depend on how the machine is set up.
    bool isEnabled() const override { return false; }
    void setEnabled(bool) override {}
};

// Adds one shot for each onboarding step, one for the news and one for each feedback state. The
// names come from the same lists that drive the renders, so a state added there is pictured
// without a change here.
void addOnboardingShots(std::vector<SurfaceShot>& shots) {
    const QStringList& steps = OnboardingPictures::stepStates();
    for (int i = 0; i < steps.size(); ++i) {
        // The index is captured by value: it picks the file's state name now and the step to draw
        // later, so the two stay matched. The permissions and login item are locals of the render,
        // so the picture has to be complete when step returns.
        shots.push_back({QStringLiteral("onboarding"), steps[i], StageState::locked, [i](ScreenshotStage& stage) {
                             Permissions permissions(stage.keyboard(), stage.screenshotTool());
                             PictureLoginItem loginItem;
                             ChromeServices chrome = stage.chrome();
                             return OnboardingPictures::step(
                                 OnboardingServices{stage.controller(), permissions, loginItem, chrome.preferences,
                                                    chrome.windowSystem},
                                 i);
                         }});
    }
    shots.push_back({QStringLiteral("whats-new"), QStringLiteral("shown"), StageState::none, [](ScreenshotStage& stage) {
                         ChromeServices chrome = stage.chrome();
                         return OnboardingPictures::whatsNew(chrome.preferences, chrome.windowSystem);
                     }});
    for (const QString& state : OnboardingPictures::feedbackStates()) {
        // The state is captured as a copy, since the loop's reference is gone by the time the shot
        // is rendered.
        shots.push_back({QStringLiteral("feedback"), state, StageState::none, [state](ScreenshotStage& stage) {
                             ChromeServices chrome = stage.chrome();
                             return OnboardingPictures::feedback(chrome.preferences, chrome.windowSystem, state);
                         }});
    }
}

// The library window, loaded from the stage's vault.
SurfaceShot library(QString state, StageState stage, QString libraryState) {
    // The first state names the file, while the second picks the view the library shows, so one
    // view can be pictured under several vault states. The empty braces leave render unset;
    // renderLater follows it.
    return {QStringLiteral("library"), std::move(state), stage, {}, [libraryState](ScreenshotStage& s) {
                // This returns before the picture exists. The stage must not be prepared for
                // another shot until the future finishes, because prepare destroys the controller
                // handed over here.
                return renderLibrary(LibraryServices{s.controller(), s.settings(), s.toasts(), nullptr, {}}, libraryState);
            }};
}

std::unique_ptr<QWidget> panel(ScreenshotStage& stage, FloatingPanel::Role role, const QString& title, QSize size) {
    return std::make_unique<PlaceholderPanel>(stage.chrome(), role, title, size);
}

}  // namespace

// Builds the list afresh on each call and draws nothing: the lambdas run later, each against a
// stage that must already be in the shot's vault state.
std::vector<SurfaceShot> registeredShots() {
    using Role = FloatingPanel::Role;
    std::vector<SurfaceShot> shots{
        toast(QStringLiteral("copied"), QStringLiteral("Copied"), ToastSymbol::success),
        toast(QStringLiteral("pasted-from-app"), QStringLiteral("Pasted"), ToastSymbol::success, QStringLiteral("Editor")),
        toast(QStringLiteral("failure"), QStringLiteral("Couldn\u2019t read that clip"), ToastSymbol::failure),
        toast(QStringLiteral("paste-hint"), QStringLiteral("Copied \u2014 press Ctrl+V to paste"), ToastSymbol::pasteHint),
        placeholder(QStringLiteral("popover"),
                    [](ScreenshotStage& s) { return panel(s, Role::keyboard, PlaceholderTitles::popover, {372, 480}); }),
        placeholder(QStringLiteral("launcher"),
                    [](ScreenshotStage& s) { return panel(s, Role::keyboard, PlaceholderTitles::launcher, {640, 420}); }),
        placeholder(QStringLiteral("gallery"),
                    [](ScreenshotStage& s) { return panel(s, Role::keyboard, PlaceholderTitles::gallery, {720, 300}); }),
        placeholder(QStringLiteral("shelf"),
                    [](ScreenshotStage& s) { return panel(s, Role::passive, PlaceholderTitles::shelf, {320, 420}); }),
        placeholder(QStringLiteral("settings-general"),
                    [](ScreenshotStage&) { return std::make_unique<PlaceholderWindow>(PlaceholderTitles::settings, QSize(640, 480)); }),
    };
    addOnboardingShots(shots);
    // Here one string serves as both file state and view. A state called "locked" or "empty" in
    // that list would produce the same file name as one of the two shots added below.
    for (const QString& state : libraryScreenshotStates()) shots.push_back(library(state, StageState::populated, state));
    // The same "list" view as the next shot, but over a vault that was never unlocked; the next
    // one is unlocked and started without the demo flag. They become "library-locked.png" and
    // "library-empty.png".
    shots.push_back(library(QStringLiteral("locked"), StageState::locked, QStringLiteral("list")));
    shots.push_back(library(QStringLiteral("empty"), StageState::empty, QStringLiteral("list")));
    return shots;
}

}  // namespace tovra
