// The delegate over a controller on fakes and recording surface owners: the launch order,
// demo mode, panel exclusion, the screenshot hooks, re-open, quit and hover's test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QCloseEvent>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/AppDelegate.h"
#include "tests/app/RecordingOwners.h"
#include "tests/controller/ControllerHarness.h"

namespace tovra {
namespace {

using test::CallLog;

class AppDelegateTest : public ::testing::Test, protected test::ControllerHarness {
protected:
    // Builds the controller and the delegate; `extraArguments` follow the program name.
    void build(QStringList extraArguments = {}, QString previewSurface = {}) {
        arguments = QStringList{QStringLiteral("tovra")} + extraArguments;
        controller = make();
        delegate = std::make_unique<AppDelegate>(AppDelegateDependencies{
            .controller = *controller,
            .settings = settings,
            .quickLook = quickLook,
            .surfaces = surfaces.factories(),
            .arguments = arguments,
            .previewSurface = previewSurface,
            .terminate = [this] { ++terminations; },
            .startShortcutsAndHover = [this](AppDelegate&) { surfaces.log.push_back("shortcutsAndHover.start"); },
        });
    }

    // Runs the launch sequence and waits for the launch task to end.
    void launch() {
        QSignalSpy finished(delegate.get(), &AppDelegate::launchFinished);
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(test::waitFor([&] { return finished.count() == 1; }));
    }

    bool contains(const std::string& call) const {
        return std::find(surfaces.log.begin(), surfaces.log.end(), call) != surfaces.log.end();
    }

    void TearDown() override {
        delegate.reset();
        controller.reset();
    }

    test::RecordingSurfaces surfaces;
    std::unique_ptr<ClipboardController> controller;
    std::unique_ptr<AppDelegate> delegate;
    int terminations = 0;
};

TEST_F(AppDelegateTest, FirstLaunchShowsTheFirstRunFlowBeforeTheUnlockAndNoWhatsNew) {
    build();
    delegate->applicationDidFinishLaunching();
    // Shown by the time the method returns; the unlock has not begun.
    EXPECT_EQ(surfaces.log, (CallLog{"shortcutsAndHover.start", "onboarding.show"}));
    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_FALSE(controller->isUnlocking());

    QSignalSpy finished(delegate.get(), &AppDelegate::launchFinished);
    ASSERT_TRUE(test::waitFor([&] { return finished.count() == 1; }));
    EXPECT_TRUE(controller->isUnlocked());
    EXPECT_TRUE(controller->isCapturing());
    EXPECT_FALSE(contains("releaseNotes.showIfNeeded"));
    // The launch made the three linked owners; the others wait for their first use.
    EXPECT_TRUE(delegate->hasQuickPaste());
    EXPECT_TRUE(delegate->hasNotchShelf());
    EXPECT_TRUE(delegate->hasOnboarding());
    EXPECT_FALSE(delegate->hasLibrary());
    EXPECT_FALSE(delegate->hasFloatingShelf());
}

TEST_F(AppDelegateTest, LaterLaunchesAskForTheWhatsNewWindowAfterTheUnlockEvenWhenItFailed) {
    build();
    launch();  // the first run creates the keys
    TearDown();
    settings.setValue("didOnboard", true);
    protector->setRefusesPrompt(true);  // now their unwrap is refused
    surfaces.log.clear();
    build();
    launch();
    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_FALSE(controller->status().isEmpty());
    EXPECT_EQ(surfaces.log, (CallLog{"shortcutsAndHover.start", "releaseNotes.showIfNeeded"}));
}

TEST_F(AppDelegateTest, FinishingTheFirstRunFlowOpensTheGalleryAtTheTop) {
    build();
    launch();
    surfaces.onboarding->finish();
    EXPECT_TRUE(contains("gallery.show(none,top)"));
    EXPECT_NE(surfaces.gallery->panel(), nullptr);
}

TEST_F(AppDelegateTest, DemoModeOpensItsSurfaceAfterTheUnlockAndStartsNoShortcuts) {
    struct Case {
        QStringList arguments;
        QString previewSurface;
        CallLog opened;
    };
    // Opening the launcher also closes the gallery (the panels are linked).
    const CallLog launcher{"launcher.show", "gallery.hide"};
    const std::vector<Case> cases{
        {{"--demo"}, "", launcher},
        {{"--demo", "--library"}, "", {"library.show"}},
        {{"--demo"}, "library", {"library.show"}},
        {{"--demo", "--onboarding"}, "", {"onboarding.show"}},
        {{"--demo", "--onboarding"}, "library", {"library.show"}},
    };
    for (const Case& c : cases) {
        surfaces.log.clear();
        build(c.arguments, c.previewSurface);
        launch();
        EXPECT_TRUE(controller->isUnlocked());
        EXPECT_EQ(surfaces.log, c.opened) << c.arguments.join(' ').toStdString();
        // Re-opening repeats the choice.
        surfaces.log.clear();
        EXPECT_TRUE(delegate->applicationShouldHandleReopen(false));
        ASSERT_FALSE(surfaces.log.empty());
        EXPECT_EQ(surfaces.log.front(), c.opened.front());
        TearDown();
    }
}

TEST_F(AppDelegateTest, TheSurfaceSwitchesDoNothingOutsideDemoMode) {
    settings.setValue("didOnboard", true);
    settings.setValue("lastReleaseAcknowledged", "2.1.0");
    build({"--library", "--onboarding"});
    launch();
    EXPECT_EQ(surfaces.log, (CallLog{"shortcutsAndHover.start", "releaseNotes.showIfNeeded"}));
}

TEST_F(AppDelegateTest, TheLauncherAndTheGalleryCloseEachOtherAndTheFirstRunAndWhatsNewWindows) {
    build();
    launch();
    delegate->releaseNotes().showIfNeeded();
    ASSERT_NE(surfaces.onboarding->window(), nullptr);

    surfaces.log.clear();
    delegate->notchShelf().show(nullptr, false);
    EXPECT_EQ(surfaces.log, (CallLog{"gallery.show(none,top)", "launcher.hide", "onboarding.drop", "releaseNotes.drop"}));
    EXPECT_EQ(surfaces.onboarding->window(), nullptr);

    surfaces.log.clear();
    delegate->quickPaste().show();
    EXPECT_EQ(surfaces.log, (CallLog{"launcher.show", "gallery.hide"}));
    EXPECT_EQ(surfaces.gallery->panel(), nullptr);
    EXPECT_NE(surfaces.quickPaste->panel(), nullptr);

    // Showing what is already up links nothing.
    surfaces.log.clear();
    delegate->quickPaste().show();
    EXPECT_EQ(surfaces.log, CallLog{"launcher.show"});
}

TEST_F(AppDelegateTest, ThePopoverTakesPartInThePanelExclusion) {
    build();
    launch();
    // The popover's shortcuts reach the launcher and the gallery: each closes it first, so
    // only one panel holds the keyboard.
    for (const auto& open : std::vector<std::function<void()>>{[&] { delegate->quickPaste().show(); },
                                                              [&] { delegate->notchShelf().show(nullptr, false); }}) {
        delegate->popover().show({});
        ASSERT_NE(surfaces.popover->panel(), nullptr);
        open();
        EXPECT_EQ(surfaces.popover->panel(), nullptr);
    }
    // And the popover closes them when it opens.
    surfaces.log.clear();
    delegate->popover().show({});
    EXPECT_EQ(surfaces.log, (CallLog{"popover.show", "launcher.hide", "gallery.hide"}));
    EXPECT_EQ(surfaces.gallery->panel(), nullptr);

    // Before a paste from a shortcut, every panel that may hold the keyboard closes.
    delegate->quickPaste().show();
    delegate->popover().show({});
    const int quickLookHides = quickLook.hides;
    delegate->closeKeyboardPanels();
    EXPECT_EQ(surfaces.quickPaste->panel(), nullptr);
    EXPECT_EQ(surfaces.gallery->panel(), nullptr);
    EXPECT_EQ(surfaces.popover->panel(), nullptr);
    EXPECT_EQ(quickLook.hides, quickLookHides + 1);
}

TEST_F(AppDelegateTest, AScreenshotHidesTheSurfacesAndReopensOnlyTheGalleryAndTheShelf) {
    settings.setValue("didOnboard", true);
    build();
    launch();
    ASSERT_TRUE(controller->onWillCapture());
    ASSERT_TRUE(controller->onDidCapture());

    delegate->notchShelf().show(nullptr, true);
    delegate->floatingShelf().show();
    surfaces.log.clear();
    controller->onWillCapture()();
    EXPECT_TRUE(delegate->galleryWasVisible());
    EXPECT_TRUE(delegate->floatingShelfWasVisible());
    EXPECT_EQ(surfaces.log, (CallLog{"gallery.hide", "launcher.hide", "shelf.hide"}));
    EXPECT_EQ(quickLook.hides, 1);

    surfaces.log.clear();
    controller->onDidCapture()();
    EXPECT_EQ(surfaces.log, (CallLog{"gallery.show(none,top)", "launcher.hide", "shelf.show"}));
    EXPECT_FALSE(delegate->galleryWasVisible());
    EXPECT_FALSE(delegate->floatingShelfWasVisible());

    // The popover holds the keyboard the screenshot tool needs: it goes too, and stays gone.
    delegate->popover().show({});
    surfaces.log.clear();
    controller->onWillCapture()();
    EXPECT_EQ(surfaces.popover->panel(), nullptr);
    controller->onDidCapture()();
    EXPECT_EQ(surfaces.popover->panel(), nullptr);
    EXPECT_EQ(std::count(surfaces.log.begin(), surfaces.log.end(), "popover.show"), 0);

    // Nothing was open: nothing comes back.
    delegate->notchShelf().hide();
    delegate->floatingShelf().hide();
    delegate->quickPaste().show();
    controller->onWillCapture()();
    surfaces.log.clear();
    controller->onDidCapture()();
    EXPECT_TRUE(surfaces.log.empty());
    EXPECT_EQ(surfaces.quickPaste->panel(), nullptr) << "the launcher is not reopened";
}

TEST_F(AppDelegateTest, ReopenDependsOnVisibleWindowsAndOnboarding) {
    build();
    launch();
    surfaces.log.clear();
    EXPECT_TRUE(delegate->applicationShouldHandleReopen(true));
    EXPECT_TRUE(surfaces.log.empty());

    EXPECT_TRUE(delegate->applicationShouldHandleReopen(false));
    EXPECT_EQ(surfaces.log, CallLog{"onboarding.show"});

    settings.setValue("didOnboard", true);
    surfaces.log.clear();
    delegate->applicationShouldHandleReopen(false);
    delegate->applicationShouldHandleReopen(false);
    EXPECT_EQ(surfaces.log, (CallLog{"gallery.show(none,top)", "launcher.hide", "onboarding.drop", "gallery.hide"}));
    EXPECT_TRUE(delegate->hasReleaseNotes()) << "the link reads the what's-new owner";
}

TEST_F(AppDelegateTest, QuitEndsTheLoopOnceTheControllerAllows) {
    build();
    launch();
    delegate->applicationShouldTerminate();
    ASSERT_TRUE(test::waitFor([&] { return terminations > 0; }));
    delegate->applicationShouldTerminate();  // once decided, a later request changes nothing
    QApplication::processEvents();
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(delegate->isTerminating());
    copy("after the quit was decided");
    QApplication::processEvents();
    EXPECT_TRUE(toasts.shown.empty()) << "the clean-up stopped capture";
}

// A window that refuses to close (the feedback sheet) does not keep the program running.
TEST(EndEventLoop, EndsTheLoopWhateverTheWindowsSay) {
    class Refusing : public QWidget {
    protected:
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    } window;
    window.show();
    QTimer::singleShot(0, [] { endEventLoop(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(window.isVisible()) << "nobody asked it";
}

TEST_F(AppDelegateTest, AFailedClearOnQuitShowsTheAlertAndKeepsRunning) {
    settings.setValue("clearHistoryOnQuit", true);
    build();
    launch();
    controller->lock();
    protector->setRefusesPrompt(true);  // the vault cannot be opened to clear it

    // Quit from the launcher (its Ctrl+Q): the alert is not left under the panel that holds the keys.
    delegate->quickPaste().show();
    QSignalSpy cancelled(delegate.get(), &AppDelegate::quitCancelled);
    delegate->applicationShouldTerminate();
    ASSERT_TRUE(test::waitFor([&] { return cancelled.count() == 1; }));
    EXPECT_EQ(terminations, 0);
    QMessageBox* alert = delegate->quitAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(surfaces.quickPaste->panel(), nullptr) << "the launcher covers the alert";
    EXPECT_TRUE(alert->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(alert->text(), "Couldn't clear session history");
    EXPECT_EQ(alert->informativeText(),
              "Unlock to clear history before quitting. Unlock your vault and try again.");
    EXPECT_EQ(alert->icon(), QMessageBox::Warning);
    EXPECT_FALSE(delegate->isTerminating());

    // Dismissed; a later quit that can clear goes through.
    alert->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(test::waitFor([&] { return delegate->quitAlert() == nullptr; }));
    protector->setRefusesPrompt(false);
    delegate->applicationShouldTerminate();
    ASSERT_TRUE(test::waitFor([&] { return terminations == 1; }));
}

// A signal (the session ends, a terminal's interrupt) ends the program even when the history
// cannot be cleared, as a logout must not hang on it: no alert, and the reason for the log. It
// does so too when a user's quit is still being answered, or was refused and its alert is up.
TEST_F(AppDelegateTest, ASignalEndsTheProgramEvenWhenTheHistoryCannotBeCleared) {
    settings.setValue("clearHistoryOnQuit", true);
    struct Case {
        const char* name;
        std::function<void()> before;  // what happened before the signal
    } cases[] = {
        {"a signal alone", [] {}},
        {"during a user's quit",
         [&] {
             protector->prompt.close();  // the quit's unlock waits in its prompt
             delegate->applicationShouldTerminate();
             ASSERT_TRUE(test::waitFor([&] { return protector->prompt.waiting() == 1; }));
         }},
        {"after a user's quit was refused",
         [&] {
             QSignalSpy cancelled(delegate.get(), &AppDelegate::quitCancelled);
             delegate->applicationShouldTerminate();
             ASSERT_TRUE(test::waitFor([&] { return cancelled.count() == 1; }));
             ASSERT_NE(delegate->quitAlert(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terminations = 0;
        build();
        launch();
        controller->lock();
        protector->setRefusesPrompt(true);  // the vault cannot be opened to clear it
        QSignalSpy uncleared(delegate.get(), &AppDelegate::quittingWithoutClearing);
        QSignalSpy cancelled(delegate.get(), &AppDelegate::quitCancelled);
        ASSERT_NO_FATAL_FAILURE(c.before());
        const int cancelledBefore = cancelled.count();
        delegate->applicationShouldTerminateOnSignal();
        protector->prompt.open();
        ASSERT_TRUE(test::waitFor([&] { return terminations == 1; })) << "the signal did not end the program";
        EXPECT_EQ(uncleared.count(), 1);
        EXPECT_EQ(cancelled.count(), cancelledBefore) << "no alert for a signal";
        EXPECT_EQ(controller->terminationProblem(),
                  "Unlock failed: The user cancelled the authentication prompt.");
        protector->setRefusesPrompt(false);
        delegate.reset();
        controller.reset();
    }
}

TEST_F(AppDelegateTest, HoverOpensTheGalleryOnlyWhenUnlockedAndNothingIsUp) {
    settings.setValue("didOnboard", true);
    build();
    EXPECT_FALSE(delegate->canOpenHover()) << "locked";
    launch();
    EXPECT_TRUE(delegate->canOpenHover());
    delegate->quickPaste().show();
    EXPECT_FALSE(delegate->canOpenHover()) << "the launcher is up";
    delegate->quickPaste().hide();
    delegate->popover().show({});
    EXPECT_FALSE(delegate->canOpenHover()) << "the popover is up";
    delegate->popover().hide();
    delegate->openFromHover(nullptr, true);
    EXPECT_TRUE(contains("gallery.show(none,dock)"));
    EXPECT_FALSE(delegate->canOpenHover()) << "the gallery is up";
}

TEST_F(AppDelegateTest, ThePopoverCallbacksToggleTheGalleryAndTheShelf) {
    build();
    delegate->toggleGallery();
    delegate->toggleGallery();
    delegate->togglePinboard();
    delegate->togglePinboard();
    delegate->showLibrary();
    delegate->previewGallery(true);
    // Not launched, so the panels are not linked yet.
    EXPECT_EQ(surfaces.log, (CallLog{"gallery.show(none,top)", "gallery.hide", "shelf.show", "shelf.hide",
                                     "library.show", "gallery.show(none,dock)"}));
}

}  // namespace
}  // namespace tovra
