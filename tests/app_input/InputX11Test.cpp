// Global key grabs and hover access on a real X server, driven with xdotool. Every wait has a
// deadline; every helper process is killed with its test.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QWidget>

#include <chrono>
#include <memory>
#include <vector>

#include "app/input/GlobalShortcutTable.h"
#include "app/input/HoverAccessController.h"
#include "controller/QtScheduler.h"
#include "controller/Settings.h"
#include "platform/Clock.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11KeyGrabber.h"
#include "platform/linux/X11PointerSource.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"
#include "ui/settings/ShortcutRecorder.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds kDeadline{15000};
constexpr std::uint8_t kShiftSuper = shiftModifier | superModifier;

bool waitUntil(const std::function<bool()>& condition) { return test::waitUntil(condition, kDeadline); }

std::unique_ptr<test::ChildProcess> spawn(const QString& program, const QStringList& args) {
    return std::make_unique<test::ChildProcess>(program, args, QProcessEnvironment::systemEnvironment(), kDeadline);
}

// Runs xdotool to its end; the server has then processed what it sent.
void xdotool(const QStringList& args) {
    const auto child = spawn("xdotool", args);
    ASSERT_TRUE(child->started());
    ASSERT_TRUE(child->waitForExit());
    ASSERT_EQ(child->process().exitCode(), 0) << child->standardError().toStdString();
}

class InputX11Test : public ::testing::Test {
protected:
    test::TempDir dir;
    std::unique_ptr<test::ScopedEnv> home, config, data, runtime;
    std::unique_ptr<Settings> settings;

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        home = std::make_unique<test::ScopedEnv>("HOME", (dir / "home").string());
        config = std::make_unique<test::ScopedEnv>("XDG_CONFIG_HOME", (dir / "config").string());
        data = std::make_unique<test::ScopedEnv>("XDG_DATA_HOME", (dir / "data").string());
        runtime = std::make_unique<test::ScopedEnv>("TMPDIR", dir.path().string());
        settings = std::make_unique<Settings>();
    }
    void TearDown() override {
        // Nothing held down leaks into the next test.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            xdotool({"keyup", "v", "F9", "shift", "super", "mouseup", "1"});
        }
    }
};

TEST_F(InputX11Test, AGrabbedCombinationActsOnTheReleaseOfItsKey) {
    X11KeyGrabber grabber("xcb");
    ASSERT_TRUE(grabber.isAvailable());
    int fired = 0, sentinel = 0;
    const KeyGrabResult grab = grabber.grab({Qt::Key_V, kShiftSuper}, [&] { ++fired; });
    ASSERT_EQ(grab.error, KeyGrabError::none);
    // A second combination on the same modifiers marks how far the server's events have been
    // read: once it fires, the press of V before it has been seen too.
    ASSERT_EQ(grabber.grab({Qt::Key_F9, kShiftSuper}, [&] { ++sentinel; }).error, KeyGrabError::none);

    xdotool({"keydown", "super+shift+v"});
    xdotool({"key", "F9"});
    ASSERT_TRUE(waitUntil([&] { return sentinel == 1; }));
    EXPECT_EQ(fired, 0) << "acted on the press";

    xdotool({"keyup", "v"});  // Shift and Super still held
    ASSERT_TRUE(waitUntil([&] { return fired == 1; }));
    xdotool({"keyup", "shift", "super"});

    // Held down, the key repeats; the combination still acts once, on the real release.
    xdotool({"keydown", "super+shift+v"});
    ASSERT_TRUE(waitUntil([&] { return grabber.autoRepeatsIgnored() >= 3; }));
    EXPECT_EQ(fired, 1) << "acted on an auto-repeat";
    xdotool({"keyup", "v", "shift", "super"});
    ASSERT_TRUE(waitUntil([&] { return fired == 2; }));

    // With Num Lock on it is the same combination.
    xdotool({"key", "Num_Lock"});
    xdotool({"key", "super+shift+v"});
    const bool withNumLock = waitUntil([&] { return fired == 3; });
    xdotool({"key", "Num_Lock"});
    EXPECT_TRUE(withNumLock);

    // Without Shift it is another combination.
    xdotool({"key", "super+v"});
    xdotool({"key", "super+shift+F9"});
    ASSERT_TRUE(waitUntil([&] { return sentinel == 2; }));
    EXPECT_EQ(fired, 3);

    grabber.ungrab(grab.id);
    xdotool({"key", "super+shift+v"});
    xdotool({"key", "super+shift+F9"});
    ASSERT_TRUE(waitUntil([&] { return sentinel == 3; }));
    EXPECT_EQ(fired, 3) << "acted after ungrab";
}

// Taking a grab waits for the server's answer, and the events that come with it land in xcb's
// own queue rather than the socket the event loop watches (so does a keyboard mapping change,
// which the server announces when xdotool's keyboard starts typing).
TEST_F(InputX11Test, ACombinationPressedWhileAnotherIsTakenStillActsAtOnce) {
    X11KeyGrabber grabber("xcb");
    ASSERT_TRUE(grabber.isAvailable());
    int fired = 0;
    ASSERT_EQ(grabber.grab({Qt::Key_V, kShiftSuper}, [&] { ++fired; }).error, KeyGrabError::none);
    // Run without the event loop, so nothing reads our connection meanwhile.
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "super+shift+v"}), 0);
    ASSERT_EQ(grabber.grab({Qt::Key_F9, kShiftSuper}, [] {}).error, KeyGrabError::none);
    EXPECT_TRUE(waitUntil([&] { return fired == 1; })) << "the combination waited for the next key";
}

TEST_F(InputX11Test, ACombinationAnotherClientHoldsIsRefusedAndReported) {
    // Shift (1) + Mod4 (64), where Xvfb's keyboard map puts Super.
    const auto holder = spawn(TOVRA_KEY_HOLDER, {"76", "65"});
    ASSERT_TRUE(holder->started());
    ASSERT_TRUE(holder->waitForLine([](const QString& line) { return line == "held"; }))
        << holder->standardError().toStdString();

    X11KeyGrabber grabber("xcb");
    EXPECT_EQ(grabber.grab({Qt::Key_V, kShiftSuper}, [] {}).error, KeyGrabError::heldByAnotherClient);
    // Our refusal released only our own partial grabs: the other client still holds it.
    EXPECT_EQ(grabber.grab({Qt::Key_V, kShiftSuper}, [] {}).error, KeyGrabError::heldByAnotherClient);

    GlobalShortcutTable table(*settings, grabber);
    QSignalSpy reports(&table, &GlobalShortcutTable::problemReported);
    int launcher = 0, gallery = 0;
    ShortcutActions actions;
    actions.toggleQuickPaste = [&] { ++launcher; };
    actions.toggleShelf = [&] { ++gallery; };
    table.setActions(actions);
    table.registerHotkeys(false);
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports[0][1].toString(), "Shift+Super+V is in use by another application.");

    // The rest of the table works: Alt+Super+V opens the gallery on its release.
    xdotool({"key", "super+alt+v"});
    ASSERT_TRUE(waitUntil([&] { return gallery == 1; }));
    EXPECT_EQ(launcher, 0);

    // Once the other client lets go, recording the binding again takes it.
    holder->stop();
    ASSERT_TRUE(waitUntil([&] {
        settings->setShortcutBinding("quickPaste", "Meta+Shift+V");
        return !table.problem(ShortcutName::quickPaste).has_value();
    }));
    xdotool({"key", "super+shift+v"});
    ASSERT_TRUE(waitUntil([&] { return launcher == 1; }));
}

// Recording a shortcut, the window has the keyboard to itself: a combination another client
// holds reaches the recorder, not that client, and is reported once applied.
TEST_F(InputX11Test, AShortcutRecorderGetsACombinationAnotherClientHolds) {
    const auto holder = spawn(TOVRA_KEY_HOLDER, {"76", "65"});  // Shift+Super+V, as above
    ASSERT_TRUE(holder->started());
    ASSERT_TRUE(holder->waitForLine([](const QString& line) { return line == "held"; }))
        << holder->standardError().toStdString();
    QWidget window;
    auto* recorder = new ShortcutRecorder(&window);
    window.resize(300, 80);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    QSignalSpy recorded(recorder, &ShortcutRecorder::recorded);

    recorder->startRecording();
    xdotool({"key", "super+shift+v"});
    ASSERT_TRUE(waitUntil([&] { return recorded.count() == 1; }));
    EXPECT_EQ(recorded[0][0].value<QKeySequence>(), QKeySequence(Qt::MetaModifier | Qt::ShiftModifier | Qt::Key_V));
    EXPECT_FALSE(recorder->isRecording());
    // Not recording, the combination is the other client's again.
    xdotool({"key", "super+shift+v"});
    QCoreApplication::processEvents();
    EXPECT_EQ(recorded.count(), 1);
}

// Counts the polls, so a test can wait for a number of them instead of a time.
class CountingPointer final : public PointerSource {
public:
    explicit CountingPointer(PointerSource& inner) : inner_(inner) {}
    bool isAvailable() const override { return inner_.isAvailable(); }
    std::optional<PointerState> read() override {
        ++reads;
        return inner_.read();
    }
    int reads = 0;

private:
    PointerSource& inner_;
};

TEST_F(InputX11Test, HoverAtTheTopEdgeOpensAfterTheDwellNeverWithAButtonHeld) {
    X11PointerSource x11Pointer(X11Connection::open("xcb"));
    CountingPointer pointer(x11Pointer);
    QtScheduler scheduler;
    SystemClock clock;
    QtHoverScreens screens;
    HoverAccessController hover(*settings, scheduler, clock, pointer, screens);
    struct Opened {
        qint64 afterMs;
        bool nearDock;
    };
    std::vector<Opened> opened;
    QElapsedTimer sinceMove;
    hover.setCanOpen([] { return true; });
    hover.setOpen([&](const HoverScreen& screen, bool nearDock) {
        EXPECT_TRUE(screen.screen);
        opened.push_back({sinceMove.elapsed(), nearDock});
    });

    xdotool({"mousemove", "640", "400"});
    settings->setHoverAccessLocation(HoverLocation::top);
    hover.start();
    ASSERT_EQ(scheduler.activeTimerCount(), 1u);
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const QString middle = QString::number(primary.center().x());

    // Resting at the top edge: opens once, not before the dwell.
    sinceMove.start();
    xdotool({"mousemove", middle, QString::number(primary.top())});
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_GE(opened[0].afterMs, 600);
    EXPECT_FALSE(opened[0].nearDock);
    const int after = pointer.reads;
    ASSERT_TRUE(waitUntil([&] { return pointer.reads >= after + 10; }));
    EXPECT_EQ(opened.size(), 1u) << "fires once per stay";

    // A held button never opens, however long it rests there.
    xdotool({"mousemove", middle, "400"});
    xdotool({"mousedown", "1"});
    xdotool({"mousemove", middle, QString::number(primary.top())});
    const int pressedAt = pointer.reads;
    ASSERT_TRUE(waitUntil([&] { return pointer.reads >= pressedAt + 15; }));  // about 1.8 s of polls
    EXPECT_EQ(opened.size(), 1u) << "opened with a button held";
    sinceMove.restart();
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }));
    EXPECT_GE(opened[1].afterMs, 600);

    // Off stops the timer at once.
    settings->setHoverAccessLocation(HoverLocation::off);
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
    EXPECT_FALSE(hover.isPolling());
}

}  // namespace
}  // namespace tovra
