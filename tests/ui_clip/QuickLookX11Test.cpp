// Quick Look on the real X server with a window manager: the preview stays above the
// program's other panels, those open beneath it, one that opens after it, and one the user
// clicks (the window manager raises what is clicked). Waits are for conditions with a
// deadline; xdotool runs are ended by the fixture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>

#include <cstring>
#include <memory>

#include "app/ClipViewServices.h"
#include "tests/app_e2e/X11SurfaceFixture.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/clip/PanelQuickLookCenter.h"

namespace tovra {
namespace {

using test::waitUntil;

class QuickLookX11Test : public test::X11SurfaceFixture {
protected:
    void SetUp() override {
        X11SurfaceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        preferences.setReduceMotion(true);
        iconSource = std::make_unique<DesktopAppIconSource>(IconTheme(QStringLiteral("hicolor"), {}));
        appIcons = std::make_unique<AppIconCache>(*iconSource, iconPool);
        views = std::make_unique<ClipViewServices>(ClipViewServices::Dependencies{
            *controller, *settings, *appIcons, previewCache, preferences, *windowSystem, clicks.get()});
    }

    void TearDown() override {
        panels.clear();
        views.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        appIcons.reset();
        iconPool.waitForDone();
        X11SurfaceFixture::TearDown();
    }

    // A panel of the program (as the launcher or the gallery is one), shown at `frame`.
    FloatingPanel& openPanel(const QRect& frame) {
        panels.push_back(std::make_unique<FloatingPanel>(preferences, *windowSystem, FloatingPanel::Role::passive));
        FloatingPanel& panel = *panels.back();
        panel.setGeometry(frame);
        panel.present();
        EXPECT_TRUE(waitUntil([&] { return stackIndex(panel) >= 0; }, kDeadline)) << "the panel was never managed";
        return panel;
    }

    // Where the window manager stacks a window among the ones it manages (bottom first); -1
    // while it does not manage it.
    int stackIndex(const QWidget& window) {
        x11->drainEvents();
        const std::optional<Bytes> list = x11->property(x11->root(), "_NET_CLIENT_LIST_STACKING", 65536);
        if (!list) return -1;
        const auto id = static_cast<std::uint32_t>(window.winId());
        for (std::size_t i = 0; i + 4 <= list->size(); i += 4) {
            std::uint32_t entry = 0;
            std::memcpy(&entry, list->data() + i, 4);
            if (entry == id) return static_cast<int>(i / 4);
        }
        return -1;
    }
    bool above(const QWidget& upper, const QWidget& lower) {
        const int top = stackIndex(upper);
        return top >= 0 && top > stackIndex(lower);
    }

    QThreadPool iconPool;
    std::unique_ptr<DesktopAppIconSource> iconSource;
    std::unique_ptr<AppIconCache> appIcons;
    std::unique_ptr<ClipViewServices> views;
    std::vector<std::unique_ptr<FloatingPanel>> panels;
};

TEST_F(QuickLookX11Test, ThePreviewStaysAboveTheOtherPanels) {
    unlock();
    copyElsewhere("looked at");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    FloatingPanel& beneath = openPanel(QRect(screen.center() - QPoint(350, 250), QSize(700, 500)));

    PanelQuickLookCenter& quickLook = views->quickLook();
    quickLook.show(controller->recentClips().front());
    ASSERT_TRUE(waitUntil([&] { return quickLook.isOpen() && stackIndex(*quickLook.panel()) >= 0; }, kDeadline));
    EXPECT_TRUE(waitUntil([&] { return above(*quickLook.panel(), beneath); }, kDeadline));

    // A panel that opens while the preview is open opens beneath it.
    FloatingPanel& later = openPanel(QRect(screen.center() - QPoint(400, 100), QSize(800, 200)));
    EXPECT_TRUE(waitUntil([&] { return above(*quickLook.panel(), later); }, kDeadline))
        << "the later panel covers the preview";

    // A click on a part of the other panel that the preview leaves free raises that panel
    // in the window manager; the preview comes back on top and stays open.
    const QPoint free = later.geometry().topLeft() + QPoint(20, 20);
    ASSERT_FALSE(quickLook.panel()->frameGeometry().contains(free));
    xdotool({"mousemove", QString::number(free.x()), QString::number(free.y()), "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return above(*quickLook.panel(), later); }, kDeadline))
        << "the clicked panel stays above the preview";
    EXPECT_TRUE(quickLook.isOpen()) << "a click in the program's own panel leaves the preview open";
    EXPECT_TRUE(above(*quickLook.panel(), beneath));
    quickLook.hide();
}

}  // namespace
}  // namespace tovra
