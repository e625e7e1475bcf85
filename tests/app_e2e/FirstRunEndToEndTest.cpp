// The windows a launch opens by itself, on a real X server: the first-run flow for a new user,
// and after onboarding the what's-new window once per release.
#include <gtest/gtest.h>

#include <QSettings>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "tests/app_e2e/ProgramFixture.h"
#include "tests/app_e2e/ProgramWindows.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra {
namespace {

using test::ChildProcess;
using test::runTool;
using test::titleShown;
using test::waitUntil;
using test::windowShown;

const QString kWelcomeTitle = QStringLiteral("^Welcome to Tovra$");
const QString kWhatsNewTitle = QStringLiteral("^What\u2019s new in Tovra 2\\.1$");

class FirstRunEndToEnd : public test::ProgramFixture {
protected:
    // SIGTERM, and the program's own clean exit.
    static void quit(ChildProcess& tovra) {
        ASSERT_EQ(::kill(static_cast<pid_t>(tovra.pid()), SIGTERM), 0);
        expectCleanExit(tovra);
    }

    // A key of the program's settings file, read as another process reads it.
    QVariant stored(const QString& key) const {
        QSettings file(QString::fromStdString(home.settingsFile().string()), QSettings::IniFormat);
        return file.value(key);
    }
};

TEST_F(FirstRunEndToEnd, AFreshHomeShowsTheWelcomeWindowAndQuittingLeavesOnboardingUndone) {
    auto tovra = start();
    ASSERT_TRUE(waitUntil([] { return titleShown(kWelcomeTitle); }, kDeadline)) << tovra->standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return capturing(*tovra); }, kDeadline)) << tovra->standardError().toStdString();
    EXPECT_FALSE(titleShown(kWhatsNewTitle));
    quit(*tovra);
    EXPECT_FALSE(stored(QStringLiteral("didOnboard")).toBool());
    EXPECT_FALSE(stored(QStringLiteral("lastReleaseAcknowledged")).isValid());
}

// The first-run window moves when its background is dragged, as it does by its title bar; a
// drag that starts on a control does not move it.
TEST_F(FirstRunEndToEnd, DraggingTheBackgroundMovesTheWindow) {
    auto tovra = start();
    ASSERT_TRUE(waitUntil([] { return windowShown("Welcome to Tovra"); }, kDeadline)) << tovra->standardError().toStdString();
    const auto where = [] {
        const auto found = test::visibleWindows("Welcome to Tovra");
        return found.empty() ? QRect() : found.front().geometry;
    };
    const auto moveTo = [](QPoint at, const char* then = nullptr) {
        QStringList arguments{"mousemove", QString::number(at.x()), QString::number(at.y())};
        if (then) arguments << then << "1";
        test::runTool("xdotool", arguments);
    };
    // Presses at `from`, moves the pointer on by `by` and lets go there. The window manager
    // takes the window once the program has asked it to (a moment after the press), and then
    // places it by how far the pointer has come since the press: the pointer creeps on until
    // the window follows (or the deadline passes), then goes the rest of the way.
    const auto drag = [&](QPoint from, QPoint by) {
        moveTo(from, "mousedown");
        const QRect start = where();
        int step = 0;
        waitUntil(
            [&] {
                step = std::min(step + 1, 10);
                moveTo(from + by * step / 10);
                return where().topLeft() != start.topLeft() || step == 10;
            },
            kDeadline);
        moveTo(from + by);
        waitUntil([&] { return where().topLeft() == start.topLeft() + by; }, std::chrono::milliseconds(3000));
        moveTo(from + by, "mouseup");
    };
    QRect before;
    ASSERT_TRUE(waitUntil([&] { return (before = where()).width() == 820; }, kDeadline));
    const QPoint by(100, 50);
    // The rail's free space between the tagline and the steps.
    drag(before.topLeft() + QPoint(100, 160), by);
    QRect after;
    EXPECT_TRUE(waitUntil([&] { return (after = where()).topLeft() == before.topLeft() + by; }, kDeadline))
        << "from " << before.x() << "," << before.y() << " to " << after.x() << "," << after.y();

    // "Continue" at the footer's trailing end: pressing it and moving away moves nothing.
    const QRect rest = where();
    drag(rest.topLeft() + QPoint(rest.width() - 24 - 30, rest.height() - 16 - 12), -by);
    EXPECT_FALSE(waitUntil([&] { return where().topLeft() != rest.topLeft(); }, std::chrono::milliseconds(500)));
    quit(*tovra);
}

// Going through the pages (Return runs Continue) slides each page in; the program's console
// stays free of Qt warnings meanwhile (the fixture fails the test on any).
TEST_F(FirstRunEndToEnd, PageChangesPrintNoWarnings) {
    auto tovra = start();
    ASSERT_TRUE(waitUntil([] { return titleShown(kWelcomeTitle); }, kDeadline)) << tovra->standardError().toStdString();
    test::runTool("xdotool", {"search", "--onlyvisible", "--name", kWelcomeTitle, "windowactivate", "--sync"});
    // Three page changes, each given time to slide before the next key.
    test::runTool("xdotool", {"key", "--delay", "600", "Return", "Return", "Return", "shift"});
    quit(*tovra);
    EXPECT_FALSE(stored(QStringLiteral("didOnboard")).toBool());
}

// "Get Started" closes the window and opens the gallery; the second click of a double click on
// it lands where the window was, and is not taken for a click outside the gallery.
TEST_F(FirstRunEndToEnd, ADoubleClickOnGetStartedLeavesTheGalleryOpen) {
    auto tovra = start();
    ASSERT_TRUE(waitUntil([] { return titleShown(kWelcomeTitle); }, kDeadline)) << tovra->standardError().toStdString();
    runTool("xdotool", {"search", "--onlyvisible", "--name", kWelcomeTitle, "windowactivate", "--sync"});
    // To the last page, each page given time to slide in.
    runTool("xdotool", {"key", "--delay", "600", "Return", "Return", "Return", "Return", "shift"});
    ASSERT_FALSE(stored(QStringLiteral("didOnboard")).toBool());
    const QRect window = test::visibleWindows("Welcome to Tovra").front().geometry;
    // "Get Started" at the footer's trailing end.
    const QPoint button = window.topLeft() + QPoint(window.width() - 24 - 30, window.height() - 16 - 12);
    runTool("xdotool", {"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "--repeat",
                        "2", "--delay", "60", "1"});
    ASSERT_TRUE(waitUntil([] { return windowShown("Tovra Gallery"); }, kDeadline)) << tovra->standardError().toStdString();
    EXPECT_FALSE(waitUntil([] { return !windowShown("Tovra Gallery"); }, std::chrono::milliseconds(1500)))
        << "the second click closed the gallery";
    EXPECT_TRUE(stored(QStringLiteral("didOnboard")).toBool());
    quit(*tovra);
}

TEST_F(FirstRunEndToEnd, AfterOnboardingWhatsNewShowsAtTheNextStartAndNotAtTheOneAfter) {
    home.writeSettings({{"didOnboard", "true"}});
    auto second = start();
    ASSERT_TRUE(waitUntil([] { return titleShown(kWhatsNewTitle); }, kDeadline)) << second->standardError().toStdString();
    EXPECT_FALSE(titleShown(kWelcomeTitle));
    // Stored when the window opened, however it is closed later.
    EXPECT_EQ(stored(QStringLiteral("lastReleaseAcknowledged")).toString(), QStringLiteral("2.1.0"));
    quit(*second);

    auto third = start();
    ASSERT_TRUE(waitUntil([&] { return capturing(*third); }, kDeadline)) << third->standardError().toStdString();
    // A further launch asks the running copy to re-open: with none of its windows visible it
    // toggles the gallery, which it would not do with the what's-new window up.
    auto reopen = start();
    ASSERT_TRUE(reopen->waitForExit());
    EXPECT_EQ(reopen->process().exitCode(), 0);
    ASSERT_TRUE(waitUntil([] { return windowShown("Tovra Gallery"); }, kDeadline)) << third->standardError().toStdString();
    EXPECT_FALSE(titleShown(kWhatsNewTitle));
    quit(*third);
}

TEST_F(FirstRunEndToEnd, WhatsNewComesUpWithoutTakingTheKeyboardFromTheUser) {
    home.writeSettings({{"didOnboard", "true"}});
    // The user is typing in another program when Tovra starts (from autostart, say).
    auto editor = startEditor();
    auto tovra = start();
    ASSERT_TRUE(waitUntil([] { return titleShown(kWhatsNewTitle); }, kDeadline)) << tovra->standardError().toStdString();
    EXPECT_TRUE(hasFocus(*editor)) << "the what's-new window took the focus";
    runTool("xdotool", {"type", "--delay", "20", "go on"});
    EXPECT_TRUE(editor->waitForLine([](const QString& line) { return line == "text go on"; }))
        << "the typing went elsewhere: " << editor->standardOutput().toStdString();
    quit(*tovra);
}

}  // namespace
}  // namespace tovra
