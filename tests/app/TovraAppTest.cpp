// The program around the delegate: Ctrl+Q in any of our windows and the quit signals take
// the one quit path; a re-open request raises visible windows or lets the delegate decide.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <signal.h>

#include <algorithm>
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

TEST_F(TovraAppTest, CtrlCommaOpensTheSettingsWhoseActionsReachTheOwners) {
    QWidget window;
    window.show();
    surfaces.log.clear();
    QTest::keyClick(&window, Qt::Key_Comma);  // typing
    QApplication::processEvents();
    EXPECT_TRUE(surfaces.log.empty());
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(surfaces.log, (CallLog{"settings.show", "settings.show"}));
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

TEST_F(TovraAppTest, ReopenWithAVisibleWindowOnlyRaisesIt) {
    // The first launch showed the first-run window; it is what a re-open brings forward.
    ASSERT_NE(surfaces.onboarding->window(), nullptr);
    surfaces.onboarding->window()->show();
    surfaces.log.clear();
    app->reopen();
    EXPECT_TRUE(surfaces.log.empty());

    surfaces.onboarding->window()->hide();
    app->reopen();
    EXPECT_EQ(surfaces.log, CallLog{"onboarding.show"});
}

}  // namespace
}  // namespace tovra
