// The gallery panel on Qt's offscreen platform set up with two screens side by side, the
// second one shorter than the gallery: the panel goes to the screen asked for and, on the
// short one, panel and view get the clamped height instead of running off the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <fstream>

#include "tests/ui_gallery/GalleryViewFixture.h"
#include "ui/gallery/GalleryPanelPlacement.h"
#include "ui/chrome/Theme.h"
#include "ui/gallery/NotchShelfController.h"
#include "tests/support/qt/QtWarningGuard.h"

namespace tovra::test {
namespace {

using GalleryScreensTest = GalleryViewFixture;

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) return screen;
    }
    return nullptr;
}

TEST_F(GalleryScreensTest, PlacesOnTheChosenScreenAndClampsOnAShortOne) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    QScreen* wide = screenNamed(QStringLiteral("wide"));
    QScreen* shortScreen = screenNamed(QStringLiteral("short"));
    ASSERT_TRUE(wide && shortScreen);
    NotchShelfController gallery(services());
    struct Case {
        const char* name;
        QScreen* screen;
        bool nearDock;
        QRect frame;
    };
    const std::vector<Case> cases{
        {"wide, top", wide, false, {170, 12, 940, 348}},
        // Nothing is inset on these screens, so the dock edge is the bottom.
        {"wide, dock edge", wide, true, {170, 800 - 12 - 348, 940, 348}},
        {"short, top: clamped to the free height less 24", shortScreen, false, {1280 + 30, 12, 940, 276}},
        {"short, dock edge", shortScreen, true, {1280 + 30, 12, 940, 276}},
    };
    for (const Case& c : cases) {
        gallery.show(c.screen, c.nearDock);
        ASSERT_TRUE(gallery.isVisible()) << c.name;
        EXPECT_EQ(gallery.panel()->geometry(), c.frame) << c.name;
        EXPECT_EQ(gallery.view()->size(), c.frame.size()) << c.name;
        EXPECT_TRUE(c.screen->geometry().contains(gallery.panel()->geometry())) << c.name;
        gallery.hide();
    }
}

// The paste stack's tray makes the card taller by its room: the panel grows with it from the
// edge it stands at, and on the short screen stays within the free area.
TEST_F(GalleryScreensTest, ThePanelGrowsByTheTraysRoomFromItsEdge) {
    QScreen* wide = screenNamed(QStringLiteral("wide"));
    QScreen* shortScreen = screenNamed(QStringLiteral("short"));
    ASSERT_TRUE(wide && shortScreen);
    NotchShelfController gallery(services());
    struct Case {
        const char* name;
        QScreen* screen;
        bool nearDock;
        QRect (*frame)(int room);
    };
    const std::vector<Case> cases{
        {"top: grows downwards", wide, false, [](int room) { return QRect(170, 12, 940, 348 + room); }},
        {"dock edge: grows upwards", wide, true, [](int room) { return QRect(170, 800 - 12 - 348 - room, 940, 348 + room); }},
        {"short: no taller than the free height less 24", shortScreen, false,
         [](int) { return QRect(1280 + 30, 12, 940, 276); }},
    };
    for (const Case& c : cases) {
        gallery.show(c.screen, c.nearDock);
        GalleryView& view = *gallery.view();
        ASSERT_TRUE(waitFor([&] { return !view.strip().clips().empty(); })) << c.name;
        view.state().addToStack(view.strip().clips().front());
        const int room = 1 + view.stackTray().sizeHint().height();
        EXPECT_EQ(gallery.panel()->geometry(), c.frame(room)) << c.name;
        EXPECT_EQ(view.size(), c.frame(room).size()) << c.name;
        gallery.hide();
    }
}

}  // namespace
}  // namespace tovra::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Two screens: 1280 × 800, and right of it 1000 × 300 (shorter than the gallery).
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    std::ofstream(config.toStdString()) << R"({"screens": [
        {"name": "wide", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "short", "x": 1280, "y": 0, "width": 1000, "height": 300, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})";
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    tovra::test::failTestsOnQtWarnings();
    QApplication app(argc, argv);
    tovra::Theme::applyTo(app);
    return RUN_ALL_TESTS();
}
