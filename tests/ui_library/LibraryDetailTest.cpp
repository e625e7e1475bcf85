// The detail pane on the shared clip views: grid cards whose buttons and menus act through the
// library, the inspector beside the list, and the applications' icons in the sidebar.
#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "tests/ui_library/LibraryFixture.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipInspector.h"
#include "ui/library/LibraryCardGrid.h"
#include "ui/library/LibraryClipModel.h"
#include "ui/library/LibrarySidebar.h"

namespace tovra {
namespace {

using test::LibraryTest;
using test::waitFor;

class LibraryDetailTest : public LibraryTest {
protected:
    LibraryWindow& loadedWindow(LibraryViewMode mode) {
        LibraryWindow& made = makeWindow();
        finish(made.state().reloadAll());
        made.state().setViewMode(mode);
        return made;
    }

    // A left click at `point` of the card in `row`, as the grid's delegate sees it.
    static void clickCard(LibraryCardGrid& grid, int row, QPointF point, bool hovering) {
        const QModelIndex index = grid.model()->index(row, 0);
        QStyleOptionViewItem option;
        option.rect = grid.visualRect(index);
        if (hovering) option.state |= QStyle::State_MouseOver;
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, point, grid.viewport()->mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            EXPECT_TRUE(grid.itemDelegate()->editorEvent(&event, grid.model(), option, index));
        }
    }

    static ClipCard::Geometry geometryOf(LibraryCardGrid& grid, int row, const Clip& clip) {
        return ClipCard::geometry(grid.cardRect(row), clip, grid.previews().state(clip));
    }

    static QStringList titles(const QMenu& menu) {
        QStringList out;
        for (QAction* action : menu.actions()) out << (action->isSeparator() ? "—" : action->text());
        return out;
    }
};

TEST_F(LibraryDetailTest, GridCardsAreTheSharedCardsLaidOutInColumnsOfTheirOwn) {
    for (int i = 0; i < 7; ++i) storeText("card " + std::to_string(i));
    LibraryWindow& win = loadedWindow(LibraryViewMode::grid);
    LibraryCardGrid& grid = win.gridView();
    ASSERT_EQ(win.page(), LibraryWindow::Page::grid);
    // Columns of 200 to 248 points, 16 apart, 20 from the edges, cards 196 high.
    const QRectF first = grid.cardRect(0);
    const QRectF second = grid.cardRect(1);
    EXPECT_EQ(first.height(), 196);
    EXPECT_GE(first.width(), 200);
    EXPECT_LE(first.width(), 248);
    EXPECT_EQ(second.left() - first.right(), 16);
    EXPECT_EQ(grid.viewport()->mapTo(&grid, first.topLeft().toPoint()), QPoint(20, 20));
    for (const auto& [viewport, width] : std::vector<std::pair<int, int>>{{120, 200}, {268, 248}, {300, 248}, {500, 232}, {900, 208}}) {
        EXPECT_EQ(LibraryCardGrid::cardWidth(viewport), width) << viewport;
    }
    // Nothing is selected in the grid.
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_TRUE(win.state().selected().empty());
}

TEST_F(LibraryDetailTest, CardButtonsAndMenusActThroughTheLibrary) {
    const Clip alpha = storeText("alpha");
    finish(controller->createCollection("Work"));
    LibraryWindow& win = loadedWindow(LibraryViewMode::grid);
    LibraryCardGrid& grid = win.gridView();
    ASSERT_EQ(win.state().clips().size(), 1u);

    // The hover bar's favourite button pins, and does not paste.
    const std::size_t writesBefore = pasteboard.writes().size();
    clickCard(grid, 0, geometryOf(grid, 0, alpha).favorite.center(), true);
    ASSERT_TRUE(waitFor([&] { return clipNamed("alpha").pinned; }));
    EXPECT_EQ(pasteboard.writes().size(), writesBefore);
    // The copy button copies.
    clickCard(grid, 0, geometryOf(grid, 0, alpha).copy.center(), true);
    ASSERT_TRUE(waitFor([&] { return pasteboard.writes().size() == writesBefore + 1; }));
    // Anywhere else on the card pastes (which writes the clip first).
    clickCard(grid, 0, geometryOf(grid, 0, alpha).preview.center(), false);
    ASSERT_TRUE(waitFor([&] { return pasteboard.writes().size() == writesBefore + 2; }));

    // The card's menus: the library's collections, and no paste stack. The window learns of
    // the pin through its own reload, which may come after the controller's.
    ASSERT_TRUE(waitFor([&] { return !win.state().clips().empty() && win.state().clips()[0].pinned; }));
    const Clip shown = win.state().clips()[0];
    ClipCardActions actions = win.cardActions(shown);
    EXPECT_FALSE(actions.onStack);
    ASSERT_EQ(actions.collections.size(), 1u);
    std::unique_ptr<QMenu> more(ClipCard::moreActionsMenu(clipViews->context(), shown, actions, nullptr));
    EXPECT_EQ(titles(*more), (QStringList{"Quick Look", "Delete"}));
    std::unique_ptr<QMenu> context(ClipCard::contextMenu(clipViews->context(), shown, actions, nullptr));
    EXPECT_EQ(titles(*context),
              (QStringList{"Quick Look", "Paste", "Copy", "Unfavorite", "Add to Collection", "—", "Delete"}));

    // Filing from a card reloads the whole library once the clip is filed.
    loads->calls.clear();
    actions.onAssign(actions.collections[0].id);
    ASSERT_TRUE(waitFor([&] { return !win.state().collections().empty() && win.state().collections()[0].count == 1; }));
    EXPECT_NE(std::find(loads->calls.begin(), loads->calls.end(), "collections"), loads->calls.end());
    ASSERT_TRUE(waitFor([&] { return win.state().clips()[0].collectionID.has_value(); }));

    // While locked the card's clip actions do nothing.
    controller->lock();
    actions.onDelete();
    actions.onTogglePin();
    unlock(*controller);
    settleFor(std::chrono::milliseconds(100));
    ASSERT_EQ(controller->recentClips().size(), 1u);
    EXPECT_TRUE(controller->recentClips()[0].pinned);
    // Unlocked, Delete removes it.
    win.cardActions(controller->recentClips()[0]).onDelete();
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().empty(); }));
}

TEST_F(LibraryDetailTest, TheInspectorShowsTheOneChosenClipAndActsOnIt) {
    const Clip first = storeText("first words");
    const Clip second = storeText("second words");
    LibraryWindow& win = loadedWindow(LibraryViewMode::list);
    ClipInspector& inspector = win.inspector();
    // The reload chose the first listed clip (the newest).
    ASSERT_TRUE(inspector.clip().has_value());
    EXPECT_EQ(inspector.clip()->id, second.id);
    EXPECT_EQ(inspector.previewCard(), ClipInspector::PreviewCard::text);
    EXPECT_TRUE(inspector.isVisibleTo(&win));
    ASSERT_TRUE(waitFor([&] { return inspector.text() == "second words"; }));

    // Another clip: its own content, nothing of the last one's.
    win.state().setSelected({first.id});
    EXPECT_EQ(inspector.clip()->id, first.id);
    EXPECT_NE(inspector.text(), "second words");
    ASSERT_TRUE(waitFor([&] { return inspector.text() == "first words"; }));
    EXPECT_FALSE(inspector.informationRows().empty());

    // Its pin button pins the clip; the reload that follows shows it pinned.
    inspector.pinButton()->click();
    ASSERT_TRUE(waitFor([&] { return inspector.clip()->pinned; }));
    EXPECT_EQ(inspector.pinButton()->toolTip(), "Unpin clip");

    // Two clips chosen: the placeholder instead.
    win.state().setSelected({first.id, second.id});
    EXPECT_EQ(win.inspectorTitle(), "2 clips selected");
    EXPECT_FALSE(inspector.isVisibleTo(&win));

    // Delete from the inspector removes its clip; the list then chooses the remaining one.
    win.state().setSelected({first.id});
    inspector.deleteButton()->click();
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return inspector.clip() && inspector.clip()->id == second.id; }));
}

TEST_F(LibraryDetailTest, AppsRowsShowTheApplicationsIcons) {
    namespace fs = std::filesystem;
    const fs::path share = dir / "share";
    fs::create_directories(share / "applications");
    fs::create_directories(share / "icons" / "hicolor" / "48x48" / "apps");
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString((share / "icons" / "hicolor" / "48x48" / "apps" / "painter.png").string())));
    std::ofstream(share / "applications" / "org.example.Painter.desktop") << "[Desktop Entry]\nName=Painter\nIcon=painter\n";
    frontmost.setFrontmost(RunningApplication{{"org.example.Painter", "Painter"}, 10, 1});
    storeText("from the painter");
    frontmost.setFrontmost(RunningApplication{{"org.example.Unknown", "Unknown"}, 11, 2});
    storeText("from elsewhere");

    LibraryWindow& win = loadedWindow(LibraryViewMode::list);
    LibrarySidebar& sidebar = win.sidebar();
    const auto iconCentre = [&](const std::string& bundleID) {
        const int row = sidebar.rowFor(LibrarySelection::app(bundleID));
        EXPECT_GE(row, 0);
        const QRect rect = sidebar.visualItemRect(sidebar.item(row));
        return QPoint(rect.left() + 8 + 7, rect.center().y());
    };
    const auto colourAt = [&](QPoint point) { return sidebar.viewport()->grab().toImage().pixelColor(point); };
    // The painter's icon arrives from the cache; the other application keeps the fallback.
    ASSERT_TRUE(waitFor([&] { return colourAt(iconCentre("org.example.Painter")) == QColor(Qt::red); }));
    EXPECT_NE(colourAt(iconCentre("org.example.Unknown")), QColor(Qt::red));
}

}  // namespace
}  // namespace tovra
