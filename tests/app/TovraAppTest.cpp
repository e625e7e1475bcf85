// The program around the delegate: Ctrl+Q in any of our windows and the quit signals take
// the one quit path; a re-open request raises visible windows or lets the delegate decide.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <signal.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "app/SingleInstance.h"
#include "app/TovraApp.h"
#include "tests/app/RecordingOwners.h"
#include "tests/controller/ControllerHarness.h"
#include "ui/settings/ShortcutRecorder.h"

namespace tovra {
namespace {

using test::CallLog;

class TovraAppTest : public ::testing::Test, protected test::ControllerHarness {
protected:
    void SetUp() override {
        controller = make();
        app = std::make_unique<TovraApp>(
            AppDelegateDependencies{
                .controller = *controller,
                .settings = settings,
                .quickLook = quickLook,
                .surfaces = surfaces.factories(),
                .arguments = {QStringLiteral("tovra")},
                .previewSurface = {},
                .terminate = [this] { ++terminations; },
                .startShortcutsAndHover = nullptr,
            },
            instance);
        QSignalSpy finished(&app->delegate(), &AppDelegate::launchFinished);
        ASSERT_TRUE(app->launch());
        ASSERT_TRUE(test::waitFor([&] { return finished.count() == 1; }));
    }
    void TearDown() override {
        app.reset();
        controller.reset();
    }

    test::TempDir runtime;
    SingleInstance instance{runtime.path()};
    test::RecordingSurfaces surfaces;
    std::unique_ptr<ClipboardController> controller;
    std::unique_ptr<TovraApp> app;
    int terminations = 0;
};

TEST_F(TovraAppTest, CtrlQInAnyOfOurWindowsQuitsThroughTheCleanUp) {
    QWidget window;
    window.show();
    QTest::keyClick(&window, Qt::Key_Q);  // a plain Q is typing, not quitting
    QApplication::processEvents();
    EXPECT_EQ(terminations, 0);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(test::waitFor([&] { return terminations == 1; }));
    EXPECT_TRUE(app->delegate().isTerminating());
}

TEST_F(TovraAppTest, CtrlCommaOpensTheSettingsInFrontWhoseActionsReachTheOwners) {
    QWidget window;
    window.show();
    surfaces.log.clear();
    QTest::keyClick(&window, Qt::Key_Comma);  // typing
    QApplication::processEvents();
    EXPECT_TRUE(surfaces.log.empty());
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    // The panels that float over every window and hold the keys close first: the settings
    // would open under them.
    const CallLog inFront{"launcher.hide", "gallery.hide", "settings.show"};
    CallLog twice = inFront;
    twice.insert(twice.end(), inFront.begin(), inFront.end());
    EXPECT_EQ(surfaces.log, twice);
    EXPECT_EQ(terminations, 0);

    // One window, made once; its actions open the first-run flow and preview the gallery.
    ASSERT_NE(surfaces.settings, nullptr);
    surfaces.log.clear();
    EXPECT_FALSE(surfaces.settingsActions.onCheckUpdates);
    ASSERT_TRUE(surfaces.settingsActions.onReplaySetup);
    ASSERT_TRUE(surfaces.settingsActions.onPreviewGallery);
    surfaces.settingsActions.onReplaySetup();
    surfaces.settingsActions.onPreviewGallery(true);
    surfaces.settingsActions.onPreviewGallery(false);
    // (The gallery's showing also closes the panels linked to it; that is not the point here.)
    CallLog shown;
    std::copy_if(surfaces.log.begin(), surfaces.log.end(), std::back_inserter(shown),
                 [](const std::string& call) { return call.find(".show") != std::string::npos; });
    EXPECT_EQ(shown, (CallLog{"onboarding.show", "gallery.show(none,dock)", "gallery.show(none,top)"}));
}

TEST_F(TovraAppTest, AListeningShortcutRecorderGetsCtrlQAndCtrlComma) {
    ShortcutRecorder recorder;
    recorder.show();
    QPushButton* button = recorder.findChild<QPushButton*>();
    QSignalSpy recorded(&recorder, &ShortcutRecorder::recorded);
    surfaces.log.clear();
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_Comma}) {
        recorder.startRecording();
        QTest::keyClick(button, key, Qt::ControlModifier);
    }
    QApplication::processEvents();
    EXPECT_EQ(terminations, 0);
    EXPECT_FALSE(app->delegate().isTerminating());
    EXPECT_TRUE(surfaces.log.empty());
    ASSERT_EQ(recorded.count(), 2);
    EXPECT_EQ(recorded[0][0].value<QKeySequence>(), QKeySequence(Qt::ControlModifier | Qt::Key_Q));
    EXPECT_EQ(recorded[1][0].value<QKeySequence>(), QKeySequence(Qt::ControlModifier | Qt::Key_Comma));

    // Not listening, the same key quits.
    QTest::keyClick(button, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(test::waitFor([&] { return terminations == 1; }));
}

TEST_F(TovraAppTest, AQuitSignalTakesTheSamePath) {
    ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_TRUE(test::waitFor([&] { return terminations == 1; }));
}

// Ctrl+Q may be refused when the history cannot be cleared; SIGTERM is not.
TEST_F(TovraAppTest, ATermSignalEndsTheProgramWhereCtrlQIsRefused) {
    settings.setValue("clearHistoryOnQuit", true);
    controller->lock();
    protector->setRefusesPrompt(true);
    QSignalSpy cancelled(&app->delegate(), &AppDelegate::quitCancelled);
    QWidget window;
    window.show();
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(test::waitFor([&] { return cancelled.count() == 1; }));
    EXPECT_EQ(terminations, 0);

    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(test::waitFor([&] { return terminations == 1; }));
    EXPECT_EQ(cancelled.count(), 1);
}

// The session manager's end of the session arrives as a Quit event: it takes the signals' path,
// through the clean-up, and is not refused.
TEST_F(TovraAppTest, TheSessionManagersQuitEndsTheProgramThroughTheCleanUp) {
    settings.setValue("clearHistoryOnQuit", true);
    controller->lock();
    protector->setRefusesPrompt(true);
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    ASSERT_TRUE(test::waitFor([&] { return terminations == 1; }));
    EXPECT_EQ(controller->status(), "Unlock to clear history before quitting.") << "the clean-up ran";
}

TEST_F(TovraAppTest, ReopenWithAVisibleWindowOnlyRaisesIt) {
    // The first launch showed the first-run window; it is what a re-open brings forward.
    ASSERT_NE(surfaces.onboarding->window(), nullptr);
    surfaces.onboarding->window()->show();
    surfaces.log.clear();
    app->reopen();
    EXPECT_TRUE(surfaces.log.empty());

    // Tovra's only window minimised: it comes back.
    surfaces.onboarding->window()->showMinimized();
    ASSERT_TRUE(surfaces.onboarding->window()->isMinimized());
    app->reopen();
    EXPECT_FALSE(surfaces.onboarding->window()->isMinimized()) << "the minimised window stayed an icon";
    EXPECT_TRUE(surfaces.log.empty());

    surfaces.onboarding->window()->hide();
    app->reopen();
    EXPECT_EQ(surfaces.log, CallLog{"onboarding.show"});
}

// The controller keeps the vault's caches while a surface that lists clips is open and hears
// when the last one closed; the first-run flow, the settings and the tray icon (a window its
// host embeds) list no clips.
TEST_F(TovraAppTest, TheControllerHearsWhetherASurfaceThatListsClipsIsOpen) {
    AppDelegate& delegate = app->delegate();
    auto openNow = [&](bool expected) { return test::waitFor([&] { return controller->surfacesOpen() == expected; }); };
    surfaces.onboarding->window()->show();
    delegate.settingsWindow().show();
    surfaces.settings->window()->show();
    QWidget tray(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    tray.show();
    QApplication::processEvents();
    EXPECT_FALSE(controller->surfacesOpen());

    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"launcher", [&] { delegate.quickPaste().show(); }, [&] { delegate.quickPaste().hide(); }},
        {"gallery", [&] { delegate.notchShelf().show(nullptr, false); }, [&] { delegate.notchShelf().hide(); }},
        {"popover", [&] { delegate.popover().show({}); }, [&] { delegate.popover().hide(); }},
        {"shelf", [&] { delegate.floatingShelf().show(); }, [&] { delegate.floatingShelf().hide(); }},
        {"library", [&] { delegate.library().show(); }, [&] { delegate.library().window()->hide(); }},
    };
    // The recording owners' panels are plain widgets: put on screen here as the real ones are.
    auto mapped = [&](QWidget* panel) {
        if (panel) panel->show();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        mapped(delegate.quickPaste().panel());
        mapped(delegate.notchShelf().panel());
        mapped(delegate.popover().panel());
        mapped(delegate.floatingShelf().panel());
        mapped(delegate.library().window());
        EXPECT_TRUE(openNow(true));
        c.close();
        EXPECT_TRUE(openNow(false));
    }

    // The launcher closes and the gallery opens in the same turn of the loop: still open.
    delegate.quickPaste().show();
    mapped(delegate.quickPaste().panel());
    ASSERT_TRUE(openNow(true));
    delegate.notchShelf().show(nullptr, false);
    mapped(delegate.notchShelf().panel());
    QApplication::processEvents();
    EXPECT_TRUE(controller->surfacesOpen());
    EXPECT_EQ(delegate.quickPaste().panel(), nullptr);
    delegate.notchShelf().hide();
    EXPECT_TRUE(openNow(false));
}

// A window kept while closed gives back the picture it was painted into once the controller
// gives back its idle memory, and shows the same as before when it opens again.
TEST_F(TovraAppTest, AClosedWindowGivesBackItsPictureWithTheIdleMemoryAndIsWholeWhenReopened) {
    QLabel window(QStringLiteral("Kept between openings"));
    window.setAutoFillBackground(true);
    window.resize(320, 200);
    // What the screen shows of the window: on the offscreen platform, its backing store.
    auto onScreen = [&] {
        if (!QTest::qWaitForWindowExposed(&window)) return QImage();
        QApplication::processEvents();
        return window.screen()->grabWindow(window.winId()).toImage();
    };
    window.show();
    const QImage shown = onScreen();
    ASSERT_FALSE(shown.isNull());
    ASSERT_EQ(window.backingStore()->size(), window.size());

    window.hide();
    QSignalSpy released(controller.get(), &ClipboardController::idleMemoryReleased);
    scheduler.advance(ClipboardController::memoryReleaseDelay);
    ASSERT_EQ(released.count(), 1);
    const QSize kept = window.backingStore()->size();
    EXPECT_LE(kept.width() * kept.height(), 1);

    window.show();
    EXPECT_EQ(onScreen(), shown);
    EXPECT_EQ(window.backingStore()->size(), window.size());
}

}  // namespace
}  // namespace tovra
