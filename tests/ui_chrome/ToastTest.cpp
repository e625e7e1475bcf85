/*
 * Follows toasts from show() to hiding, without real waiting: time moves when a test advances the
 * manual scheduler. A toast stays at full opacity for 1150 ms, fades for 160 ms and is then
 * hidden, while one panel is kept and its content replaced by each new show(). The fake
 * preferences and window system decide between moving and resting entrances and between
 * translucent and solid capsules. Icon lookups go through a counting callback, and several tests
 * render the widgets and read pixels back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/PanelToastCenter.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/WidgetRender.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

// Member order matters: the toast centre is built from the preferences, window system, scheduler
// and clock, and its callback uses the counter and the icon. Declared last, it is constructed
// after all of them and destroyed before them.
class ToastTest : public ::testing::Test {
protected:
    // Names no source application, so these toasts show their symbol and cause no icon lookup.
    void show(const QString& message, const QString& symbol = QStringLiteral("checkmark.circle.fill")) {
        toasts.show(message, symbol, std::nullopt, std::nullopt);
    }
    // Call this only after a first show(): until then panel() is null.
    double opacity() const { return toasts.panel()->windowOpacity(); }

    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windowSystem{true};
    ManualClock clock;
    ManualScheduler scheduler{clock};
    int iconLookups = 0;
    std::optional<QImage> foundIcon;
    PanelToastCenter toasts{preferences, windowSystem, scheduler, clock,
                            [this](const std::optional<QString>&, const std::optional<QString>&) {
                                // Answers with whatever foundIcon holds at the time of the call,
                                // so a test can let an icon turn up between two lookups.
                                ++iconLookups;
                                return foundIcon;
                            }};
};

TEST_F(ToastTest, ShowsAtOnceAndFadesOutAfterItsTime) {
    EXPECT_EQ(toasts.panel(), nullptr);
    show("Copied");
    ASSERT_NE(toasts.panel(), nullptr);
    EXPECT_TRUE(toasts.isShowing());
    EXPECT_EQ(opacity(), 1.0);
    // One millisecond short of the 1150 ms hold. The next step reaches 1230 ms, 80 of the fade's
    // 160, and the last one 1330 ms, past the end at 1310.
    scheduler.advance(1149ms);
    EXPECT_FALSE(toasts.isFading());
    EXPECT_EQ(opacity(), 1.0);
    scheduler.advance(81ms);  // half way through the fade
    EXPECT_TRUE(toasts.isFading());
    EXPECT_LT(opacity(), 1.0);
    EXPECT_GT(opacity(), 0.0);
    EXPECT_TRUE(toasts.isShowing());
    scheduler.advance(100ms);
    EXPECT_FALSE(toasts.isFading());
    EXPECT_FALSE(toasts.isShowing());
    // A timer still active here would mean that the fade goes on ticking behind a hidden panel.
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
}

TEST_F(ToastTest, SecondShowReplacesTheTextAndRestartsTheTimer) {
    show("First");
    FloatingPanel* panel = toasts.panel();
    // A QPointer turns null when its object is deleted, so the check below holds whether the old
    // view was deleted or only hidden.
    const QPointer<ToastView> first = toasts.view();
    scheduler.advance(500ms);
    show("Second, a little longer");
    EXPECT_TRUE(!first || !first->isVisible());  // replaced at once, not drawn beneath
    EXPECT_EQ(toasts.panel(), panel);  // one panel for every toast
    EXPECT_EQ(toasts.view()->content().message, "Second, a little longer");
    // The first toast would now be 1200 ms old, past its 1150, but the second is only 700 ms old
    // and must still be opaque.
    scheduler.advance(700ms);  // past the first toast's deadline
    EXPECT_TRUE(toasts.isShowing());
    EXPECT_FALSE(toasts.isFading());
    EXPECT_EQ(opacity(), 1.0);
    scheduler.advance(460ms);  // 1.16 s after the second show
    EXPECT_TRUE(toasts.isFading());
    scheduler.advance(200ms);
    EXPECT_FALSE(toasts.isShowing());
}

TEST_F(ToastTest, ShowDuringTheFadeRestoresItAndTheOldFadeNeverHidesIt) {
    show("Pasted");
    // 96 of the fade's 160 ms, so the fade is well under way but not finished when the next toast
    // comes.
    scheduler.advance(1150ms + 96ms);
    ASSERT_TRUE(toasts.isFading());
    ASSERT_LT(opacity(), 1.0);
    show("Copied");
    EXPECT_EQ(opacity(), 1.0);
    EXPECT_FALSE(toasts.isFading());
    scheduler.advance(200ms);  // when the old fade would have completed
    EXPECT_TRUE(toasts.isShowing());
    EXPECT_EQ(opacity(), 1.0);
    // Adds 1320 ms to the 200 already passed: 1520 ms after the second show, beyond its own end at
    // 1310.
    scheduler.advance(1150ms + 200ms - 200ms + 170ms);
    EXPECT_FALSE(toasts.isShowing());
}

TEST_F(ToastTest, PanelIsClickThroughFocusFreeAndLeavesTheActiveWindowAlone) {
    QWidget other;
    other.show();
    // Another window is made active first, so that a toast taking the activation would show up in
    // the check below.
    QApplication::setActiveWindow(&other);
    show("Copied");
    FloatingPanel* panel = toasts.panel();
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::activeWindow(), &other);
    // The panel must be the window registered last for all workspaces, matched by its native id.
    EXPECT_EQ(windowSystem.allWorkspaceWindows().back(), static_cast<WindowSystem::NativeWindow>(panel->winId()));
}

TEST_F(ToastTest, SitsCentredBelowTheTopOfTheScreen) {
    show("Copied");
    const QScreen* screen = QApplication::primaryScreen();
    const QRect frame = toasts.panel()->frameGeometry();
    // One pixel of slack, because QRect::center() rounds when a width is even.
    EXPECT_NEAR(frame.center().x(), screen->geometry().center().x(), 1);
    // Across, the whole screen counts; downwards it is the available area, so a desktop bar at the
    // top pushes the toast lower.
    EXPECT_EQ(frame.top(), screen->availableGeometry().top() + 64);
}

TEST_F(ToastTest, LongMessageWidensThePanelOnOneLine) {
    show("Copied");
    const int shortWidth = toasts.panel()->width();
    const int height = toasts.panel()->height();
    show("Copied — select your app and press Ctrl+V, then carry on with what you were doing");
    EXPECT_GT(toasts.panel()->width(), shortWidth + 300);
    EXPECT_EQ(toasts.panel()->height(), height);
    // The panel adds no margin of its own: the view's size hint, which grows with the text, is the
    // window's size.
    EXPECT_EQ(toasts.panel()->size(), toasts.view()->sizeHint());
}

TEST_F(ToastTest, EntranceSpringsInUnlessReduceMotionButTheFadeStays) {
    show("Copied");
    // No scheduled time has passed since show(), so the entrance is exactly at its start.
    EXPECT_EQ(toasts.view()->appearance(), 0.0);
    scheduler.advance(48ms);
    EXPECT_GT(toasts.view()->appearance(), 0.2);
    EXPECT_LT(toasts.view()->appearance(), 1.0);
    // 648 ms in all: the entrance is over and has landed on exactly 1.0, while the toast is still
    // in its 1150 ms hold.
    scheduler.advance(600ms);
    EXPECT_EQ(toasts.view()->appearance(), 1.0);

    // Changed between two shows: the next toast picks it up and starts at rest, with no new centre
    // needed.
    preferences.setReduceMotion(true);
    show("Pasted");
    EXPECT_EQ(toasts.view()->appearance(), 1.0);
    scheduler.advance(1150ms + 80ms);
    EXPECT_TRUE(toasts.isFading());  // still fades over 0.16 s
    EXPECT_LT(opacity(), 1.0);
    scheduler.advance(100ms);
    EXPECT_FALSE(toasts.isShowing());
}

TEST_F(ToastTest, SourceApplicationIconStandsInForTheSymbol) {
    show("Copied", "checkmark.circle.fill");
    EXPECT_EQ(toasts.view()->shownSymbol(), "checkmark.circle.fill");
    EXPECT_EQ(iconLookups, 0);

    // An identifier alone is enough to ask for an icon, and below a name alone is too.
    toasts.show("Copied", "checkmark.circle.fill", QStringLiteral("org.example.editor"), std::nullopt);
    EXPECT_EQ(iconLookups, 1);
    EXPECT_EQ(toasts.view()->shownSymbol(), "app.dashed");  // no icon found

    foundIcon = QImage(64, 64, QImage::Format_ARGB32);
    foundIcon->fill(Qt::red);
    toasts.show("Copied", "checkmark.circle.fill", std::nullopt, QStringLiteral("Editor"));
    // An empty symbol means that the found image is drawn in its place.
    EXPECT_EQ(toasts.view()->shownSymbol(), QString());
}

// An application's first toast asks for its icon, which the cache finds later: the toast on
// screen takes it when it arrives.
TEST_F(ToastTest, TheFirstToastOfAnApplicationTakesItsIconWhenItArrives) {
    preferences.setReduceMotion(true);  // drawn at rest
    toasts.show("Pasted", "doc.on.clipboard", QStringLiteral("org.example.editor"), QStringLiteral("Editor"));
    ASSERT_EQ(toasts.view()->shownSymbol(), "app.dashed");
    foundIcon = QImage(64, 64, QImage::Format_ARGB32);
    foundIcon->fill(QColor(250, 0, 0));
    // Makes the centre ask again for the toast on screen, which takes the icon without another
    // show().
    toasts.appIconsChanged();
    EXPECT_TRUE(toasts.view()->hasAppIcon());
    EXPECT_EQ(toasts.view()->shownSymbol(), QString());
    const QImage drawn = renderWidget(*toasts.view());
    EXPECT_EQ(drawn.pixelColor(toasts.view()->iconRect().center().toPoint()), QColor(250, 0, 0));

    // Later arrivals leave a toast that has its icon, or names no application, alone.
    const int asked = iconLookups;
    // The lookup count must stay the same in both calls: first the view already has its icon, then
    // the new toast names no application.
    toasts.appIconsChanged();
    show("Copied");
    toasts.appIconsChanged();
    EXPECT_EQ(iconLookups, asked);
}

TEST_F(ToastTest, TheProgramsOwnToastsShowTheBrandMarkWithoutALookup) {
    // The program's own identifier is recognised before the callback is reached, so the count
    // stays at zero.
    toasts.show("Copied", "checkmark.circle.fill", QStringLiteral("app.tovra"), QStringLiteral("Tovra"));
    EXPECT_TRUE(toasts.view()->showsBrandMark());
    EXPECT_EQ(toasts.view()->shownSymbol(), QString());
    EXPECT_EQ(iconLookups, 0);
}

// The stand-in symbol is drawn like every badge's: 0.65 of the icon's side, in the accent colour.
TEST_F(ToastTest, TheMissingIconsSymbolTakesTwoThirdsOfTheSquareInTheAccentColour) {
    preferences.setReduceMotion(true);
    toasts.show("Pasted", "doc.on.clipboard", QStringLiteral("org.example.editor"), std::nullopt);
    ToastView& view = *toasts.view();
    const QImage drawn = renderWidget(view);
    const QRectF square = view.iconRect();
    const QColor accent = Theme::accent();
    QRect inked;
    // Looks two pixels beyond the square on each side, so a symbol that spills over is measured
    // rather than cropped.
    for (int y = int(square.top()) - 2; y <= int(square.bottom()) + 2; ++y) {
        for (int x = int(square.left()) - 2; x <= int(square.right()) + 2; ++x) {
            const QColor c = drawn.pixelColor(x, y);
            const int distance = std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                                 std::abs(c.blue() - accent.blue());
            // Accepts near matches, since smoothed edges blend the accent with the capsule.
            // Uniting with the null starting rectangle gives the pixel itself, and from there the
            // bounding box grows.
            if (distance < 60) inked |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(inked.isEmpty()) << "the symbol is not in the accent colour";
    const qreal side = square.width() * 0.65;
    // The slack covers smoothed edges. For a square of 20 the side is 13: neither extent may pass
    // 14.5, and the longer must reach 10.4. Only the longer has a lower bound, as a symbol need
    // not be square.
    EXPECT_LE(inked.width(), side + 1.5);
    EXPECT_LE(inked.height(), side + 1.5);
    EXPECT_GE(std::max(inked.width(), inked.height()), side * 0.8);
    EXPECT_LE(std::abs(QRectF(inked).center().x() - square.center().x()), 1.5);
}

TEST_F(ToastTest, WithoutACompositorTheCapsuleIsSolidAndTheWindowTakesItsShape) {
    // Must come before the new centre's first show(), because the panel's translucency is settled
    // when the panel is built.
    windowSystem.setCompositor(false);
    PanelToastCenter solid(preferences, windowSystem, scheduler, clock);
    solid.show("Copied", "checkmark.circle.fill", std::nullopt, std::nullopt);
    EXPECT_EQ(solid.view()->backdrop(), Backdrop::opaque);
    EXPECT_FALSE(solid.panel()->testAttribute(Qt::WA_TranslucentBackground));
    // Without alpha the window's outline comes from this region, so it has to leave out both the
    // margin and the rounded corners.
    const QRegion mask = solid.panel()->mask();
    ASSERT_FALSE(mask.isEmpty());
    const QRectF capsule = solid.view()->capsuleRect();
    EXPECT_TRUE(mask.contains(capsule.center().toPoint()));
    EXPECT_FALSE(mask.contains(QPoint(2, 2)));
    EXPECT_FALSE(mask.contains(capsule.topLeft().toPoint() + QPoint(1, 1)));  // the rounded corner

    const QImage image = renderWidget(*solid.panel());
    // The render must agree with the mask: clear in the margin, fully opaque in the capsule.
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(image.pixel(capsule.center().toPoint())), 255);
}

TEST_F(ToastTest, ReduceTransparencyGivesTheSolidCapsuleWithACompositor) {
    // Set before the first show(), which builds the panel; the second show() below reuses that
    // panel.
    preferences.setReduceTransparency(true);
    show("Copied");
    EXPECT_EQ(toasts.view()->backdrop(), Backdrop::opaque);
    preferences.setReduceTransparency(false);
    show("Copied");
    EXPECT_EQ(toasts.view()->backdrop(), Backdrop::opaque);  // the panel was built without alpha
}

// Renders the toast as the user sees it into build/screenshots.
TEST_F(ToastTest, RendersForScreenshots) {
    struct Case {
        const char* state;
        bool compositor;
        const char* message;
        const char* symbol;
    };
    const Case cases[] = {
        {"copied", true, "Copied", "checkmark.circle.fill"},
        {"failure", true, "Couldn\u2019t read that clip", "exclamationmark.triangle.fill"},
        {"paste-hint", true, "Copied \u2014 select your app and press Ctrl+V", "command"},
        {"solid", false, "Screenshot saved", "checkmark.circle.fill"},
    };
    for (const auto& c : cases) {
        windowSystem.setCompositor(c.compositor);
        preferences.setReduceMotion(true);
        // A new centre for each case, since an existing panel would keep the backdrop it was built
        // with.
        PanelToastCenter center(preferences, windowSystem, scheduler, clock);
        center.show(QString::fromUtf8(c.message), QString::fromUtf8(c.symbol), std::nullopt, std::nullopt);
        const QString path = QStringLiteral(TOVRA_SCREENSHOT_DIR "/toast-%1.png").arg(QString::fromUtf8(c.state));
        // The checks below read the saved file back, so they cover the picture on disk and not
        // just the widget.
        ASSERT_TRUE(saveWidgetRender(*center.panel(), path)) << path.toStdString();
        const QImage image(path);
        EXPECT_EQ(image.size(), center.panel()->size());
        // Transparent corners, a filled capsule centre.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << c.state;
        // The bound is 200 and not 255 because the capsule may be slightly translucent when there
        // is a compositor.
        EXPECT_GT(qAlpha(image.pixel(center.view()->capsuleRect().center().toPoint())), 200) << c.state;
    }
}

}  // namespace
}  // namespace tovra
