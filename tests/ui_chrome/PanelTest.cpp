/*
 * Checks floating panels, the surfaces that draw their backdrop and the monitor that dismisses a
 * panel on a press outside it, with fakes in place of the desktop's settings, window system and
 * global pointer presses. The base fixture holds the fakes and builds panels from them; tests
 * change a fake and look at flags, masks or rendered pixels. The derived fixture shows a panel and
 * a second window and arms a monitor on the panel, so its tests start with a watcher running and
 * count dismissals. Presses reach that monitor by two ways: through the fake for the whole
 * desktop, or as events sent to one of the program's own windows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QStyleHints>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <cmath>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeGlobalPointerClicks.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/support/qt/PixelDifference.h"
#include "tests/support/qt/WaitUntil.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/GlassWindowBacking.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/OutsideClickMonitor.h"
#include "ui/chrome/WidgetRender.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

// The fakes are members, so they outlive the panels a test holds as locals and those a derived
// fixture holds as members.
class PanelTest : public ::testing::Test {
protected:
    std::unique_ptr<FloatingPanel> makePanel(FloatingPanel::Role role) {
        auto panel = std::make_unique<FloatingPanel>(preferences, windowSystem, role);
        // A fixed place and size that tests count on: (150, 100) is the middle of the panel in its
        // own coordinates, and on the desktop it covers x from 100 to 399.
        panel->setGeometry(100, 100, 300, 200);
        return panel;
    }

    // A press delivered to a window the way the platform delivers it.
    static void pressOn(QWidget& widget, Qt::MouseButton button) {
        // The widget must have been shown first, since it has no window handle before that. The
        // press goes to the window and not straight to the widget, so filters on the application
        // see it on its way.
        QTest::mousePress(widget.windowHandle(), button, {}, QPoint(5, 5));
        QTest::mouseRelease(widget.windowHandle(), button, {}, QPoint(5, 5));
    }

    FakeAccessibilityPreferences preferences;
    // Panels built from this fake start out translucent. A test that wants a solid one calls
    // setCompositor(false) before it makes the panel.
    FakeWindowSystem windowSystem{true};
    FakeGlobalPointerClicks clicks;
};

TEST_F(PanelTest, RolesSetTheirWindowFlags) {
    struct Row {
        FloatingPanel::Role role;
        bool noFocus, clickThrough;
    };
    for (const Row& row : {Row{FloatingPanel::Role::keyboard, false, false}, Row{FloatingPanel::Role::passive, true, false},
                           Row{FloatingPanel::Role::overlay, true, true}}) {
        const auto panel = makePanel(row.role);
        const Qt::WindowFlags flags = panel->windowFlags();
        // Window types share bits, so the type is compared under the mask: testFlag(Qt::Tool)
        // would also hold for a splash screen, whose type contains all of Tool's bits.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowDoesNotAcceptFocus), row.noFocus);
        EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_EQ(flags.testFlag(Qt::WindowTransparentForInput), row.clickThrough);
        EXPECT_EQ(flags.testFlag(Qt::X11BypassWindowManagerHint), row.clickThrough);
    }
}

TEST_F(PanelTest, PresentPutsThePanelOnEveryWorkspace) {
    const auto panel = makePanel(FloatingPanel::Role::passive);
    panel->present();
    EXPECT_TRUE(panel->isVisible());
    // An assertion, because back() on an empty list is undefined and the test has to stop here.
    ASSERT_FALSE(windowSystem.allWorkspaceWindows().empty());
    EXPECT_EQ(windowSystem.allWorkspaceWindows().back(), static_cast<WindowSystem::NativeWindow>(panel->winId()));
    EXPECT_FALSE(panel->hasKeyboardGrab());
}

TEST_F(PanelTest, KeyboardPanelActivatesItselfWhenNoGrabCanBeHad) {
    // The offscreen platform grants no keyboard grabs.
    const auto panel = makePanel(FloatingPanel::Role::keyboard);
    panel->present();
    // Falling back is not immediate: right after present() the panel has not yet given up on the
    // grab, and only later, while events run, does it activate itself.
    EXPECT_FALSE(panel->fellBackToActivation());
    ASSERT_TRUE(test::waitUntil([&] { return panel->fellBackToActivation(); }, 2000ms));
    EXPECT_FALSE(panel->hasKeyboardGrab());
    panel->hide();
    EXPECT_FALSE(panel->hasKeyboardGrab());
}

// The keyboard held by the shortcut that opens a panel: a keyboard panel claims it as it
// shows, and lets it go (so the keys that waited reach the program in front) when it gets no
// grab or closes before it has one; a panel that takes no keyboard leaves it alone.
TEST_F(PanelTest, AKeyboardPanelClaimsTheShortcutsHoldAndLetsItGoWithoutAGrab) {
    FakeKeyboardHold& hold = windowSystem.hold();
    const struct {
        FloatingPanel::Role role;
        bool closeAtOnce;
        std::vector<std::string> steps;
    } cases[] = {
        {FloatingPanel::Role::passive, false, {"hold"}},
        {FloatingPanel::Role::keyboard, true, {"hold", "claim", "release"}},
        {FloatingPanel::Role::keyboard, false, {"hold", "claim", "release"}},  // offscreen grants no grab
    };
    for (const auto& c : cases) {
        // Releasing may itself record a step, so the steps are cleared after it. Each case then
        // starts from an empty record whose first entry is its own "hold".
        hold.release();
        hold.clearSteps();
        ASSERT_TRUE(hold.hold());
        const auto panel = makePanel(c.role);
        panel->present();
        // Hiding before any event is handled leaves no time for the fallback, so the release in
        // that case has to come from closing. The other keyboard case waits for the fallback and
        // stays open.
        if (c.closeAtOnce) {
            panel->hide();
        } else if (c.role == FloatingPanel::Role::keyboard) {
            ASSERT_TRUE(test::waitUntil([&] { return panel->fellBackToActivation(); }, 2000ms));
        }
        // Compared while the panel still exists, so a release made only by its destructor would
        // come too late to count.
        EXPECT_EQ(hold.steps(), c.steps) << int(c.role) << c.closeAtOnce;
    }
    // Without a hold, showing claims nothing.
    hold.release();
    hold.clearSteps();
    // The panel is a temporary and is gone at the end of this statement, so the empty record
    // covers its destruction as well as its showing.
    makePanel(FloatingPanel::Role::keyboard)->present();
    EXPECT_TRUE(hold.steps().empty());
}

// Translucency needs both a compositor and the preference switched off. Each condition is broken
// by itself, with the preference put back in between, so either one alone must give the opaque
// backdrop.
TEST_F(PanelTest, BackdropFollowsCompositorAndReduceTransparency) {
    EXPECT_EQ(currentBackdrop(preferences, windowSystem), Backdrop::translucent);
    preferences.setReduceTransparency(true);
    EXPECT_EQ(currentBackdrop(preferences, windowSystem), Backdrop::opaque);
    preferences.setReduceTransparency(false);
    windowSystem.setCompositor(false);
    EXPECT_EQ(currentBackdrop(preferences, windowSystem), Backdrop::opaque);
}

TEST_F(PanelTest, SolidSurfaceCutsItsWindowToTheRoundedShape) {
    windowSystem.setCompositor(false);
    const auto panel = makePanel(FloatingPanel::Role::passive);
    EXPECT_FALSE(panel->testAttribute(Qt::WA_TranslucentBackground));
    // The panel is the surface's parent and deletes it; the raw pointer is only for looking at it.
    auto* surface = new FrostedSurface(preferences, windowSystem, panel.get());
    surface->setCornerRadius(16);
    surface->setGeometry(panel->rect());
    panel->present();
    EXPECT_EQ(surface->backdrop(), Backdrop::opaque);
    EXPECT_FALSE(panel->mask().isEmpty());
    // With a radius of 16 the corner's arc is centred on (16, 16). The point (1, 1) lies about 21
    // from there, outside the arc, and so must be cut away.
    EXPECT_FALSE(panel->mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(panel->mask().contains(QPoint(150, 100)));
    const QImage image = renderWidget(*panel);
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);  // a cut corner, never a black one
    EXPECT_EQ(QColor(image.pixel(150, 100)), QColor(36, 36, 38));
}

TEST_F(PanelTest, TranslucentSurfaceSwitchesToSolidUnderReduceTransparencyAndBack) {
    const auto panel = makePanel(FloatingPanel::Role::passive);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    auto* surface = new FrostedSurface(preferences, windowSystem, panel.get());
    surface->setGeometry(panel->rect());
    panel->present();
    EXPECT_EQ(surface->backdrop(), Backdrop::translucent);
    EXPECT_TRUE(panel->mask().isEmpty());
    const QImage frosted = renderWidget(*panel);
    EXPECT_NEAR(qAlpha(frosted.pixel(150, 100)), 235, 3);  // see-through fill
    // The window has no mask here, so the empty corner comes from what the surface draws and not
    // from the window's shape.
    EXPECT_EQ(qAlpha(frosted.pixel(0, 0)), 0);

    // The surface has to follow the preference by itself: nothing is shown again or repainted
    // between the change and the check of its backdrop.
    preferences.setReduceTransparency(true);
    EXPECT_EQ(surface->backdrop(), Backdrop::opaque);
    EXPECT_EQ(qAlpha(renderWidget(*panel).pixel(150, 100)), 255);
    preferences.setReduceTransparency(false);
    EXPECT_EQ(surface->backdrop(), Backdrop::translucent);
}

// A surface draws its rounded backdrop as one fill of its outline would, for either backdrop,
// a panel's corners or a capsule's, over the whole surface or only the part a window repaints,
// on screens of one, one and a half and two device pixels per point. A solid surface's window
// is cut to the outline by a mask of whole points, so its corners do not count.
TEST_F(PanelTest, ASurfaceDrawsItsBackdropAsItsOutlineFilled) {
    struct Case {
        const char* name;
        bool compositor;
        qreal radius;
    };
    const Case cases[] = {{"translucent panel", true, 16}, {"solid panel", false, 16}, {"capsule", true, -1}};
    // The whole surface, its lower part, a piece across the top left corner and one in the bottom
    // right corner. The capsule is only 60 high, so the second and fourth parts miss it and are
    // skipped.
    const QRect parts[] = {QRect(0, 0, 300, 200), QRect(0, 60, 300, 140), QRect(5, 3, 40, 30), QRect(250, 150, 50, 50)};
    for (const Case& c : cases) {
        windowSystem.setCompositor(c.compositor);
        FrostedSurface surface(preferences, windowSystem);
        surface.setCornerRadius(c.radius);
        surface.resize(c.radius < 0 ? QSize(300, 60) : QSize(300, 200));
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const auto blank = [&] {
                // The picture is sized in device pixels, 450 by 300 for a 300 by 200 surface at a
                // ratio of 1.5, while painters on it go on working in points.
                QImage picture((QSizeF(surface.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                picture.setDevicePixelRatio(ratio);
                picture.fill(Qt::transparent);
                return picture;
            };
            QImage outline = blank();
            {
                // The braces end the painter before the outline's pixels are read.
                QPainter painter(&outline);
                FrostedSurface::paintBackdrop(painter, surface.shape(), surface.backdrop());
            }
            for (const QRect& part : parts) {
                const QRect shown = part & surface.rect();
                if (shown.isEmpty()) continue;
                QImage drawn = blank();
                // The offset puts the part where it lies in the surface, so both pictures can be
                // compared at the same pixel. Empty flags leave out the window background and
                // children that render() would draw by default.
                surface.render(&drawn, shown.topLeft(), QRegion(shown), QWidget::RenderFlags());
                // The device pixels wholly inside the part: one it cuts through is drawn in part.
                const QRectF exact(QPointF(shown.topLeft()) * ratio, QSizeF(shown.size()) * ratio);
                int worst = 0;
                QPoint where;
                // The start is rounded up and the end down. At ratio 1.5 the part from x = 5 to 45
                // covers 7.5 to 67.5, so columns 8 to 66 are compared.
                for (int y = int(std::ceil(exact.top())); y < int(std::floor(exact.bottom())); ++y) {
                    for (int x = int(std::ceil(exact.left())); x < int(std::floor(exact.right())); ++x) {
                        const QRgb a = drawn.pixel(x, y), b = outline.pixel(x, y);
                        // The pixel's centre in points, since the radius and the surface's size
                        // are in points: column 8 at ratio 1.5 is at about 5.67.
                        const QPointF at((x + 0.5) / ratio, (y + 0.5) / ratio);
                        const bool inCorner = (at.x() < c.radius || at.x() > surface.width() - c.radius) &&
                                              (at.y() < c.radius || at.y() > surface.height() - c.radius);
                        if (!c.compositor && inCorner) continue;
                        const int off = test::channelDifference(a, b);
                        if (off > worst) worst = off, where = QPoint(x, y);
                    }
                }
                // One step of difference is allowed for rounding. The worst pixel is reported once
                // for each part, instead of a failure for every pixel.
                EXPECT_LE(worst, 1) << c.name << ", ratio " << ratio << ", part " << part.x() << "," << part.y() << " "
                                    << part.width() << "x" << part.height() << ", device pixel " << where.x() << ","
                                    << where.y();
            }
        }
    }
}

TEST_F(PanelTest, GlassBackingMakesItsWindowADarkSeeThroughFrame) {
    QWidget settings;
    // A white palette beforehand makes the check below show that the backing replaced it.
    settings.setPalette(QPalette(Qt::white));
    new GlassWindowBacking(preferences, windowSystem, &settings);
    EXPECT_TRUE(settings.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(settings.palette().color(QPalette::Window), Theme::windowBackground());

    windowSystem.setCompositor(false);
    QWidget solid;
    // Made without a parent, so there is no window to apply itself to until setParent(). Without a
    // compositor the window keeps an opaque background but still gets the text colour.
    auto* backing = new GlassWindowBacking(preferences, windowSystem);
    backing->setParent(&solid);  // applied whenever it moves into a window
    EXPECT_FALSE(solid.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(solid.palette().color(QPalette::WindowText), Theme::primaryText());
}

// The monitor is declared after the panel and the second window, so it is destroyed before them,
// and the fake presses it was given live in the base class and go last.
class OutsideClickTest : public PanelTest {
protected:
    void SetUp() override {
        panel = makePanel(FloatingPanel::Role::passive);
        panel->present();
        // Clear of the panel, which ends at x = 399, so the two windows never overlap.
        other.setGeometry(600, 100, 200, 100);
        other.show();
        monitor.start(panel.get(), [this] { ++dismissals; });
    }

    std::unique_ptr<FloatingPanel> panel;
    QWidget other;
    OutsideClickMonitor monitor{&clicks};
    int dismissals = 0;
};

TEST_F(OutsideClickTest, LeftAndRightPressesElsewhereOnTheDesktopDismiss) {
    EXPECT_TRUE(monitor.hasGlobal());
    EXPECT_TRUE(monitor.hasLocal());
    // With no windows listed the press went to none of ours, and at (1000, 900) it is also outside
    // both of them.
    clicks.press(1, 1000, 900);
    EXPECT_EQ(dismissals, 1);
    clicks.press(3, 1000, 900);
    EXPECT_EQ(dismissals, 2);
    for (const int button : {2, 4, 5, 8}) clicks.press(button, 1000, 900);  // middle, wheel, extra
    EXPECT_EQ(dismissals, 2);
}

TEST_F(OutsideClickTest, GlobalPressesThatWentToOurWindowsAreLeftToTheLocalSide) {
    // The ids listed with a press name the windows that received it. One of ours anywhere in the
    // list leaves the press to the local side, so it is not counted twice.
    const auto id = [](QWidget& window) { return static_cast<std::uint64_t>(window.winId()); };
    clicks.press(1, 150, 150, {id(*panel)});
    clicks.press(1, 650, 150, {id(other)});
    clicks.press(1, 650, 150, {7, id(other)});  // inside a window manager's frame
    EXPECT_EQ(dismissals, 0);
    // Another program's window over the spot where ours lies (covered, or minimised): what
    // received the press decides, not where our windows are.
    clicks.press(1, 650, 150, {7, 8});
    EXPECT_EQ(dismissals, 1);
}

TEST_F(OutsideClickTest, PressesInOurOtherWindowsDismissButNotInThePanelOrItsMenu) {
    pressOn(*panel, Qt::LeftButton);
    pressOn(*panel, Qt::RightButton);
    EXPECT_EQ(dismissals, 0);

    QMenu menu(panel.get());
    menu.addAction("Copy");
    // popup() returns at once, where exec() would block the test until the menu closed.
    menu.popup(panel->geometry().center());
    ASSERT_TRUE(test::waitUntil([&] { return menu.isVisible(); }, 2000ms));
    // The menu is a window of its own, so the monitor has to recognise it as belonging to the
    // panel and not only compare windows.
    QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(dismissals, 0);
    menu.hide();

    pressOn(other, Qt::MiddleButton);
    EXPECT_EQ(dismissals, 0);
    pressOn(other, Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
    pressOn(other, Qt::RightButton);
    EXPECT_EQ(dismissals, 2);
}

TEST_F(OutsideClickTest, TheDismissingClickStillReachesItsWidget) {
    int otherPresses = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress) ++*count;
            // Returning false lets the press go on to the widget; the filter only counts what
            // arrives.
            return false;
        }
    } counter(&otherPresses);
    other.installEventFilter(&counter);
    pressOn(other, Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(otherPresses, 1);
}

TEST_F(OutsideClickTest, StartingTwiceKeepsOneWatcherAndStopIsIdempotent) {
    // SetUp has already started this monitor, so this is the second start.
    monitor.start(panel.get(), [this] { ++dismissals; });
    EXPECT_EQ(clicks.observerCount(), 1u);
    clicks.press(1, 1000, 900);
    EXPECT_EQ(dismissals, 1);
    pressOn(other, Qt::LeftButton);
    EXPECT_EQ(dismissals, 2);  // one local filter, not two

    monitor.stop();
    monitor.stop();
    EXPECT_FALSE(monitor.isArmed());
    EXPECT_EQ(clicks.observerCount(), 0u);
    clicks.press(1, 1000, 900);
    pressOn(other, Qt::LeftButton);
    EXPECT_EQ(dismissals, 2);

    OutsideClickMonitor idle(&clicks);
    idle.stop();
    EXPECT_FALSE(idle.isArmed());
}

TEST_F(OutsideClickTest, DismissThatStopsTheMonitorDuringAPressIsSafe) {
    // Starting again replaces the callback from SetUp: one press gives one dismissal, by the new
    // callback. It stops the monitor and hides the panel while the press is still being delivered.
    monitor.start(panel.get(), [this] {
        ++dismissals;
        monitor.stop();
        panel->hide();
    });
    clicks.press(1, 1000, 900);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(monitor.isArmed());
    EXPECT_FALSE(panel->isVisible());
}

// The second click of a double click on a button that opened the panel and went away with it
// (or a third) lands where the pointer was when the panel opened: not an outside click. A press
// elsewhere, or once the double-click interval is over, is.
TEST_F(OutsideClickTest, PressesRepeatingTheClickThatOpenedThePanelDoNotDismiss) {
    const QPoint opening(1000, 900);
    QCursor::setPos(opening);
    // Some platforms do not let a program move the pointer, and the rest of the test means nothing
    // if it did not move.
    ASSERT_EQ(QCursor::pos(), opening);
    monitor.start(panel.get(), [this] { ++dismissals; });
    clicks.press(1, opening.x() + 2, opening.y());
    clicks.press(1, opening.x(), opening.y() + 1);
    EXPECT_EQ(dismissals, 0);
    clicks.press(1, 300, 900);
    EXPECT_EQ(dismissals, 1);

    // The same on the local side: the opening click was over a window of ours.
    QCursor::setPos(other.windowHandle()->mapToGlobal(QPoint(5, 5)));  // where pressOn presses
    // Starting again takes the pointer's new place as that of the opening click, so the pointer
    // has to be moved first.
    monitor.start(panel.get(), [this] { ++dismissals; });
    pressOn(other, Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);

    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // With an interval of zero no press can still belong to the opening click, even at the same
    // spot. The setting is shared by the whole program, so it is put back before the check.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    monitor.start(panel.get(), [this] { ++dismissals; });
    clicks.press(1, QCursor::pos().x(), QCursor::pos().y());
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);
    EXPECT_EQ(dismissals, 2);
}

TEST_F(OutsideClickTest, WithoutGlobalPressesFocusLeavingThePanelDismisses) {
    // Stopped first, so that the next start finds global presses unavailable and chooses to watch
    // the focus instead.
    monitor.stop();
    clicks.setAvailable(false);
    const auto keyboardPanel = makePanel(FloatingPanel::Role::keyboard);
    keyboardPanel->present();
    keyboardPanel->activateWindow();
    // Activation takes effect only as events run. The panel must hold the focus before the monitor
    // starts, or there would be no focus to see leaving.
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == keyboardPanel->windowHandle(); }, 2000ms));
    monitor.start(keyboardPanel.get(), [this] { ++dismissals; });
    EXPECT_FALSE(monitor.hasGlobal());
    EXPECT_TRUE(monitor.watchesFocus());
    other.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return dismissals > 0; }, 2000ms));
}

}  // namespace
}  // namespace tovra
