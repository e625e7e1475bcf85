/*
 * Tests when the what's-new window is shown, acknowledged and dropped, using a recording window
 * and a real settings file in a temporary folder. The controller gets its window from a factory
 * and hands that factory a close callback. The window counts what happens to it in a log that
 * outlives it, so the counts can be read after it is destroyed. The kept callback lets a test
 * close the window itself, even once the controller is gone.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "controller/Settings.h"
#include "ui/onboarding/ReleaseNotesController.h"

namespace tovra {
namespace {

struct WindowLog {
    int built = 0;
    int presented = 0;
    int orderedOut = 0;
    int destroyed = 0;
    std::function<void()> onClose;
};

class RecordingWindow : public ReleaseNotesWindow {
public:
    explicit RecordingWindow(WindowLog& log) : log_(log) {}
    ~RecordingWindow() override { ++log_.destroyed; }
    void present() override { ++log_.presented; }
    void orderOut() override { ++log_.orderedOut; }

private:
    // A reference, so the log must be declared before the controller that owns the window: the
    // destructor still writes to it.
    WindowLog& log_;
};

class ReleaseNotesControllerTest : public ::testing::Test {
protected:
    // The factory writes to the fixture's log and keeps the callback there, so a later window
    // replaces the callback of an earlier one.
    ReleaseNotesController::WindowFactory factory() {
        return [this](std::function<void()> onClose) {
            ++log.built;
            log.onClose = std::move(onClose);
            return std::make_unique<RecordingWindow>(log);
        };
    }

    // Declared before the settings because their file lies in this folder, which must be removed
    // after they are gone.
    QTemporaryDir dir;
    Settings settings{dir.filePath("Tovra.conf")};
    WindowLog log;
};

TEST_F(ReleaseNotesControllerTest, ShownOnceForEveryStringButTheCurrentRelease) {
    EXPECT_STREQ(ReleaseNotesController::currentRelease, "2.1.0");
    struct Row {
        std::optional<QString> stored;
        bool shown;
    };
    // Only an exact match keeps the window away: "2.1" and "2.1.0 " with its trailing space are
    // both treated as other releases, so nothing is trimmed or parsed as a version.
    const std::vector<Row> table{
        {std::nullopt, true}, {"2.0.9", true}, {"2.10.0", true}, {"2.1", true},
        {"2.1.0 ", true},     {"", true},      {"2.1.0", false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.stored.value_or("<unset>").toStdString());
        QTemporaryDir rowDir;
        Settings rowSettings(rowDir.filePath("Tovra.conf"));
        if (row.stored) rowSettings.setValue("lastReleaseAcknowledged", *row.stored);
        WindowLog rowLog;
        // Ignores the close callback, since these rows only look at whether the window is
        // presented.
        ReleaseNotesController controller(rowSettings, [&rowLog](std::function<void()>) {
            ++rowLog.built;
            return std::make_unique<RecordingWindow>(rowLog);
        });
        controller.showIfNeeded();
        EXPECT_EQ(rowLog.presented, row.shown ? 1 : 0);
        EXPECT_EQ(controller.window() != nullptr, row.shown);
        EXPECT_EQ(rowSettings.lastReleaseAcknowledged(), row.shown ? std::optional<QString>("2.1.0") : row.stored);
    }
}

TEST_F(ReleaseNotesControllerTest, AcknowledgedWhenItOpensSoTheNextLaunchShowsNothing) {
    {
        // The inner block stands for one run of the program; leaving it destroys the controller as
        // quitting would.
        ReleaseNotesController launch(settings, factory());
        launch.showIfNeeded();
        EXPECT_EQ(log.presented, 1);
        // Stored while the window is still open: quitting now keeps it acknowledged.
        EXPECT_EQ(Settings(dir.filePath("Tovra.conf")).lastReleaseAcknowledged(), std::optional<QString>("2.1.0"));
    }
    ReleaseNotesController nextLaunch(settings, factory());
    nextLaunch.showIfNeeded();
    EXPECT_EQ(log.built, 1);
    EXPECT_EQ(nextLaunch.window(), nullptr);
}

TEST_F(ReleaseNotesControllerTest, LetsGoOrdersOutAndDrops) {
    ReleaseNotesController controller(settings, factory());
    controller.showIfNeeded();
    ASSERT_TRUE(log.onClose);
    log.onClose();
    EXPECT_EQ(log.orderedOut, 1);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(controller.window(), nullptr);
    controller.showIfNeeded();  // same launch, already acknowledged
    EXPECT_EQ(log.built, 1);
}

TEST_F(ReleaseNotesControllerTest, PanelHookDropsWithoutTouchingTheAcknowledgement) {
    settings.setValue("lastReleaseAcknowledged", "1.9.0");
    ReleaseNotesController controller(settings, factory());
    controller.showIfNeeded();
    // Opening has just stored the current release. Overwriting it with a value nobody else writes
    // makes any further write by dropWindow() visible.
    settings.setValue("lastReleaseAcknowledged", "marker");
    controller.dropWindow();
    EXPECT_EQ(log.orderedOut, 1);
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(settings.lastReleaseAcknowledged(), std::optional<QString>("marker"));
    controller.dropWindow();  // nothing left to drop
    EXPECT_EQ(log.orderedOut, 1);
}

TEST_F(ReleaseNotesControllerTest, CloseAfterTheControllerIsGoneDoesNothing) {
    std::function<void()> onClose;
    {
        ReleaseNotesController controller(settings, factory());
        controller.showIfNeeded();
        // A copy that outlives the controller, as a late click on a closing window might.
        onClose = log.onClose;
    }
    onClose();
    // The single destruction came from the controller's own end; the late callback must neither
    // order the window out nor reach the destroyed controller.
    EXPECT_EQ(log.orderedOut, 0);
    EXPECT_EQ(log.destroyed, 1);
}

TEST_F(ReleaseNotesControllerTest, OtherReleaseStringsAreComparedAsGiven) {
    settings.setValue("lastReleaseAcknowledged", "2.1.0");
    // The third argument replaces the built-in current release, so the stored 2.1.0 no longer
    // matches and the window opens.
    ReleaseNotesController newer(settings, factory(), "2.2.0");
    newer.showIfNeeded();
    EXPECT_EQ(log.presented, 1);
    EXPECT_EQ(settings.lastReleaseAcknowledged(), std::optional<QString>("2.2.0"));
}

}  // namespace
}  // namespace tovra
