// The chrome on a real X server with a window manager: click-through toasts, outside-click
// dismissal, keyboard grabs, workspaces and the compositor check. Other applications are
// played by a witness window in a child process; every wait has a deadline.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWindow>

#include <xcb/xcb.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11GlobalPointerClicks.h"
#include "platform/linux/X11KeyboardHold.h"
#include "platform/linux/X11WindowSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/OutsideClickMonitor.h"
#include "ui/chrome/PanelToastCenter.h"

namespace tovra {
namespace {

constexpr std::chrono::milliseconds kDeadline{15000};
using test::ChildProcess;

bool waitUntil(const std::function<bool()>& condition) { return test::waitUntil(condition, kDeadline); }

// Counts the mouse presses a window of ours receives.
class PressCounter final : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
};

class ChromeX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        x11 = X11Connection::open("xcb");
        ASSERT_TRUE(x11);
        windowSystem = std::make_unique<X11WindowSystem>(x11);
        clicks = std::make_unique<X11GlobalPointerClicks>();
        environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            environment.insert(name, QString::fromStdString(dir.path().string()));
        }
        environment.insert("QT_QPA_PLATFORM", "xcb");
    }

    std::unique_ptr<ChildProcess> spawn(const QString& program, const QStringList& args) {
        auto child = std::make_unique<ChildProcess>(program, args, environment, kDeadline);
        EXPECT_TRUE(child->started()) << program.toStdString();
        return child;
    }

    // Starts the witness window and answers where it ended up.
    QRect startWitness(const QRect& wanted) {
        witness = spawn(TOVRA_CLICK_WITNESS, {"--rect", QStringLiteral("%1,%2,%3,%4")
                                                                .arg(wanted.x())
                                                                .arg(wanted.y())
                                                                .arg(wanted.width())
                                                                .arg(wanted.height())});
        QRect placed;
        EXPECT_TRUE(witness->waitForLine([&](const QString& line) {
            if (!line.startsWith("ready ")) return false;
            const QStringList p = line.split(' ');
            placed = QRect(p[1].toInt(), p[2].toInt(), p[3].toInt(), p[4].toInt());
            return true;
        }));
        EXPECT_TRUE(waitUntil([&] { return x11->activeWindow().has_value(); }));
        return placed;
    }

    // The witness window at the right and `panel` at the left, presented; where to click the witness.
    QPoint presentBesideWitness(FloatingPanel& panel) {
        const QPoint onWitness = startWitness(QRect(700, 500, 400, 300)).center();
        panel.setGeometry(100, 500, 300, 200);
        panel.windowHandle();
        panel.present();
        return onWitness;
    }

    bool witnessSaw(const QString& line) {
        const bool seen = witness->waitForLine([&](const QString& l) { return l == line; });
        if (!seen) ADD_FAILURE() << "witness said:\n" << witness->standardOutput().toStdString();
        return seen;
    }
    static QString press(int button, const QPoint& at) {
        return QStringLiteral("press %1 %2 %3").arg(button).arg(at.x()).arg(at.y());
    }

    void click(const QPoint& at, int button) {
        // No --sync: it waits for motion forever when the pointer is already there.
        const auto tool = spawn("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                            "click", QString::number(button)});
        EXPECT_TRUE(tool->waitForExit());
    }
    void type(const QString& text) {
        const auto tool = spawn("xdotool", {"type", "--delay", "20", text});
        EXPECT_TRUE(tool->waitForExit());
    }

    static bool exposed(QWidget& widget) { return widget.windowHandle() && widget.windowHandle()->isExposed(); }

    test::TempDir dir;
    QProcessEnvironment environment;
    std::shared_ptr<X11Connection> x11;
    std::unique_ptr<X11WindowSystem> windowSystem;
    std::unique_ptr<X11GlobalPointerClicks> clicks;
    FakeAccessibilityPreferences preferences;
    std::unique_ptr<ChildProcess> witness;
};

TEST_F(ChromeX11Test, ClickOnTheToastReachesTheWindowBeneathAndFocusStays) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    startWitness(QRect(screen.center().x() - 400, 0, 800, 400));
    const auto active = x11->activeWindow();

    ManualClock clock;
    ManualScheduler scheduler(clock);  // never advanced: the toast stays up
    PanelToastCenter toasts(preferences, *windowSystem, scheduler, clock);
    toasts.show("Copied", "checkmark.circle.fill", std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return exposed(*toasts.panel()); }));

    const QPoint onCapsule = toasts.panel()->mapToGlobal(toasts.view()->capsuleRect().center().toPoint());
    click(onCapsule, 1);
    EXPECT_TRUE(witnessSaw(press(1, onCapsule)));
    EXPECT_TRUE(toasts.isShowing());
    EXPECT_EQ(x11->activeWindow(), active);
}

// Under the toast lies one of our own panels (the tray's popover under "Copied"): a press on
// the toast, with either button, is the panel's.
TEST_F(ChromeX11Test, ClicksOnTheToastReachOurOwnPanelBeneath) {
    ManualClock clock;
    ManualScheduler scheduler(clock);  // never advanced: the toast stays up
    PanelToastCenter toasts(preferences, *windowSystem, scheduler, clock);
    toasts.show("Copied", "checkmark.circle.fill", std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return exposed(*toasts.panel()); }));

    FloatingPanel panel(preferences, *windowSystem, FloatingPanel::Role::keyboard);
    panel.setGeometry(toasts.panel()->geometry().adjusted(-100, -20, 100, 200));
    PressCounter panelPresses;
    panel.windowHandle();
    panel.present();
    panel.windowHandle()->installEventFilter(&panelPresses);
    ASSERT_TRUE(waitUntil([&] { return exposed(panel); }));
    // The toast comes back over the panel, as a new one does.
    toasts.show("Copied", "checkmark.circle.fill", std::nullopt, std::nullopt);
    toasts.panel()->raise();
    ASSERT_TRUE(waitUntil([&] { return exposed(*toasts.panel()); }));

    const QPoint onCapsule = toasts.panel()->mapToGlobal(toasts.view()->capsuleRect().center().toPoint());
    click(onCapsule, 3);
    ASSERT_TRUE(waitUntil([&] { return panelPresses.presses == 1; })) << "the toast took the right-click";
    click(onCapsule, 1);
    ASSERT_TRUE(waitUntil([&] { return panelPresses.presses == 2; })) << "the toast took the click";
    EXPECT_TRUE(toasts.isShowing());
}

TEST_F(ChromeX11Test, OutsideClicksDismissOnLeftAndRightButNotInsideOrOnOurMenu) {
    ASSERT_TRUE(clicks->available());
    FloatingPanel panel(preferences, *windowSystem, FloatingPanel::Role::passive);
    const QPoint onWitness = presentBesideWitness(panel);
    PressCounter panelPresses;
    panel.windowHandle()->installEventFilter(&panelPresses);
    ASSERT_TRUE(waitUntil([&] { return exposed(panel); }));

    OutsideClickMonitor monitor(clicks.get());
    int dismissals = 0;
    monitor.start(&panel, [&] { ++dismissals; });

    // Inside the panel: it receives the click and stays.
    click(panel.geometry().center(), 1);
    ASSERT_TRUE(waitUntil([&] { return panelPresses.presses == 1; }));
    EXPECT_EQ(dismissals, 0);

    // The middle button elsewhere does nothing; the left button dismisses and still reaches
    // the other application's window. Raw presses arrive in order, so the count proves both.
    click(onWitness, 2);
    EXPECT_TRUE(witnessSaw(press(2, onWitness)));
    click(onWitness, 1);
    EXPECT_TRUE(witnessSaw(press(1, onWitness)));
    ASSERT_TRUE(waitUntil([&] { return dismissals >= 1; }));
    EXPECT_EQ(dismissals, 1);

    click(onWitness, 3);
    EXPECT_TRUE(witnessSaw(press(3, onWitness)));
    ASSERT_TRUE(waitUntil([&] { return dismissals >= 2; }));
    EXPECT_EQ(dismissals, 2);

    // Our own popup menu on the panel counts as inside.
    QMenu menu(&panel);
    bool chosen = false;
    QObject::connect(menu.addAction("Copy"), &QAction::triggered, [&] { chosen = true; });
    menu.addAction("Delete");
    menu.popup(panel.geometry().center());
    ASSERT_TRUE(waitUntil([&] { return exposed(menu); }));
    click(menu.mapToGlobal(menu.actionGeometry(menu.actions().first()).center()), 1);
    ASSERT_TRUE(waitUntil([&] { return chosen; }));
    click(onWitness, 1);
    ASSERT_TRUE(waitUntil([&] { return dismissals >= 3; }));
    EXPECT_EQ(dismissals, 3);

    monitor.stop();
    click(onWitness, 1);
    EXPECT_TRUE(witnessSaw(press(1, onWitness)));
    click(panel.geometry().center(), 1);
    ASSERT_TRUE(waitUntil([&] { return panelPresses.presses == 2; }));
    EXPECT_EQ(dismissals, 3);
}

// A busy main thread reads a press late; by then the pointer may be back over the panel. The
// press still counts where it was made: in the other program's window.
TEST_F(ChromeX11Test, APressOutsideReadLateCountsWhereItWasMade) {
    ASSERT_TRUE(clicks->available());
    FloatingPanel panel(preferences, *windowSystem, FloatingPanel::Role::passive);
    const QPoint onWitness = presentBesideWitness(panel);
    ASSERT_TRUE(waitUntil([&] { return exposed(panel); }));
    OutsideClickMonitor monitor(clicks.get());
    int dismissals = 0;
    monitor.start(&panel, [&] { ++dismissals; });
    std::vector<GlobalButtonPress> seen;
    const auto observer = clicks->addObserver([&](const GlobalButtonPress& press) { seen.push_back(press); });
    // Gone before `seen` is, even when an assertion ends the test early.
    const auto unobserve = qScopeGuard([&] { clicks->removeObserver(observer); });

    // Clicks the other window, then goes back over the panel, all while this thread handles no
    // event (waitForFinished runs no event loop).
    const QPoint onPanel = panel.geometry().center();
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", {"mousemove", QString::number(onWitness.x()), QString::number(onWitness.y()), "click", "1",
                           "sleep", "0.5", "mousemove", QString::number(onPanel.x()), QString::number(onPanel.y())});
    ASSERT_TRUE(tool.waitForFinished(int(kDeadline.count())));
    EXPECT_TRUE(witnessSaw(press(1, onWitness)));
    ASSERT_TRUE(waitUntil([&] { return dismissals >= 1; }));
    EXPECT_EQ(dismissals, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(QPoint(seen[0].x, seen[0].y), onWitness);
}

TEST_F(ChromeX11Test, KeyboardPanelTakesTypingWhileTheOtherWindowKeepsFocus) {
    startWitness(QRect(700, 100, 400, 200));
    const auto active = x11->activeWindow();
    ASSERT_TRUE(active);

    FloatingPanel panel(preferences, *windowSystem, FloatingPanel::Role::keyboard);
    panel.setGeometry(100, 100, 400, 80);
    auto* search = new QLineEdit(&panel);
    (new QVBoxLayout(&panel))->addWidget(search);
    search->setFocus();
    panel.present();
    ASSERT_TRUE(waitUntil([&] { return panel.hasKeyboardGrab(); }));
    EXPECT_FALSE(panel.fellBackToActivation());

    type("abc");
    ASSERT_TRUE(waitUntil([&] { return search->text() == "abc"; }));
    EXPECT_EQ(x11->activeWindow(), active);  // the paste target keeps the focus
    EXPECT_FALSE(witness->hasLine([](const QString& l) { return l.startsWith("text "); }));

    panel.hide();  // lets go of the keyboard before anything else happens
    EXPECT_FALSE(panel.hasKeyboardGrab());
    type("z");
    EXPECT_TRUE(witnessSaw("text z"));
    EXPECT_EQ(search->text(), "abc");
}

// The keyboard held before a panel exists: what is typed meanwhile waits, and reaches the
// panel whole and in order once its grab takes the hold over, while the other window keeps
// the focus. A hold let go instead hands the waiting keys to the focused window.
TEST_F(ChromeX11Test, KeysTypedWhileTheKeyboardIsHeldReachThePanelThatTakesItOver) {
    startWitness(QRect(700, 100, 400, 200));
    const auto active = x11->activeWindow();
    ASSERT_TRUE(active);
    X11KeyboardHold hold;
    X11WindowSystem holding(x11, &hold);

    ASSERT_TRUE(hold.hold());
    type("server");
    FloatingPanel panel(preferences, holding, FloatingPanel::Role::keyboard);
    panel.setGeometry(100, 100, 400, 80);
    auto* search = new QLineEdit(&panel);
    (new QVBoxLayout(&panel))->addWidget(search);
    search->setFocus();
    panel.present();
    // The panel claims the hold until its grab takes over, which may already have happened
    // when the server mapped the window at once.
    EXPECT_TRUE(hold.state() == KeyboardHold::State::claimed || panel.hasKeyboardGrab());
    ASSERT_TRUE(waitUntil([&] { return panel.hasKeyboardGrab(); }));
    EXPECT_EQ(hold.state(), KeyboardHold::State::free);
    type("s");
    ASSERT_TRUE(waitUntil([&] { return search->text() == "servers"; })) << search->text().toStdString();
    EXPECT_EQ(x11->activeWindow(), active);
    EXPECT_FALSE(witness->hasLine([](const QString& l) { return l.startsWith("text "); }));
    panel.hide();

    ASSERT_TRUE(hold.hold());
    type("late");
    hold.release();
    EXPECT_TRUE(witnessSaw("text late"));
    EXPECT_EQ(search->text(), "servers");
}

TEST_F(ChromeX11Test, TheFieldOfThePanelHoldingTheGrabLooksFocusedAndTheLookGoesWithTheGrab) {
    startWitness(QRect(700, 100, 400, 200));
    const auto active = x11->activeWindow();
    ASSERT_TRUE(active);
    const auto panelWithField = [&](const QRect& at) {
        auto panel = std::make_unique<FloatingPanel>(preferences, *windowSystem, FloatingPanel::Role::keyboard);
        panel->setGeometry(at);
        auto* field = new QLineEdit(panel.get());
        (new QVBoxLayout(panel.get()))->addWidget(field);
        field->setFocus();
        return std::pair{std::move(panel), field};
    };
    auto [firstPanel, firstSearch] = panelWithField(QRect(100, 100, 400, 80));
    auto [secondPanel, secondSearch] = panelWithField(QRect(100, 300, 400, 80));
    FloatingPanel* first = firstPanel.get();
    FloatingPanel* second = secondPanel.get();
    QLineEdit* firstField = firstSearch;
    QLineEdit* secondField = secondSearch;

    first->present();
    ASSERT_TRUE(waitUntil([&] { return first->hasKeyboardGrab(); }));
    // The field typing goes to gets the focus (its cursor blinks) while the X focus stays put.
    EXPECT_TRUE(waitUntil([&] { return firstField->hasFocus(); }));
    EXPECT_EQ(x11->activeWindow(), active);

    // A context menu inside the panel gives the focus back to the field when it closes.
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    menu.popup(first->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(waitUntil([&] { return exposed(menu); }));
    menu.close();
    EXPECT_TRUE(waitUntil([&] { return firstField->hasFocus() && first->hasKeyboardGrab(); }));

    // A second panel taking the grab takes the focused look with it.
    second->present();
    ASSERT_TRUE(waitUntil([&] { return second->hasKeyboardGrab(); }));
    EXPECT_TRUE(waitUntil([&] { return secondField->hasFocus(); }));
    EXPECT_FALSE(firstField->hasFocus());

    // Hidden, it leaves no field of ours looking focused: typing goes to the other program.
    second->hide();
    first->hide();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    type("z");
    EXPECT_TRUE(witnessSaw("text z"));
}

// A window manager can leave a window that was hidden named as the active one (a panel of
// ours, when nothing else took the focus): it has no frame to place panels by.
TEST_F(ChromeX11Test, AHiddenWindowNamedActiveHasNoFrame) {
    startWitness(QRect(700, 500, 400, 300));
    ASSERT_TRUE(waitUntil([&] { return windowSystem->activeWindowFrame().has_value(); }));
    QWidget hidden;
    hidden.setGeometry(100, 100, 200, 100);
    const auto id = static_cast<xcb_window_t>(hidden.winId());  // made, never shown
    xcb_change_property(x11->xcb(), XCB_PROP_MODE_REPLACE, x11->root(), x11->atom("_NET_ACTIVE_WINDOW"),
                        XCB_ATOM_WINDOW, 32, 1, &id);
    xcb_flush(x11->xcb());
    ASSERT_TRUE(waitUntil([&] { return x11->activeWindow() == id; }));
    EXPECT_FALSE(windowSystem->activeWindowFrame().has_value());
}

TEST_F(ChromeX11Test, PanelsAppearOnEveryWorkspace) {
    FloatingPanel panel(preferences, *windowSystem, FloatingPanel::Role::passive);
    panel.setGeometry(100, 100, 200, 100);
    panel.present();
    ASSERT_TRUE(waitUntil([&] { return exposed(panel); }));
    const auto window = static_cast<xcb_window_t>(panel.winId());
    EXPECT_TRUE(waitUntil([&] {
        const auto desktop = x11->cardinal(window, "_NET_WM_DESKTOP");
        return desktop && *desktop == 0xFFFFFFFFu;
    }));
}

TEST_F(ChromeX11Test, PanelsAreSeeThroughOnlyWhileACompositorRuns) {
    EXPECT_FALSE(windowSystem->hasCompositor());
    FloatingPanel before(preferences, *windowSystem, FloatingPanel::Role::passive);
    EXPECT_EQ(before.backdrop(), Backdrop::opaque);
    EXPECT_FALSE(before.testAttribute(Qt::WA_TranslucentBackground));

    auto compositor = spawn("xcompmgr", {});
    ASSERT_TRUE(waitUntil([&] { return windowSystem->hasCompositor(); }));
    FloatingPanel during(preferences, *windowSystem, FloatingPanel::Role::passive);
    EXPECT_EQ(during.backdrop(), Backdrop::translucent);
    EXPECT_TRUE(during.testAttribute(Qt::WA_TranslucentBackground));
    during.setGeometry(100, 100, 200, 100);
    during.present();
    EXPECT_TRUE(waitUntil([&] { return exposed(during); }));

    compositor->stop();
    EXPECT_TRUE(waitUntil([&] { return !windowSystem->hasCompositor(); }));
}

}  // namespace
}  // namespace tovra
