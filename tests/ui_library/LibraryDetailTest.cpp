// The detail pane on the shared clip views: grid cards whose buttons and menus act through the
// library, the inspector beside the list, and the applications' icons in the sidebar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "tests/support/qt/EachClickItsOwnGesture.h"
#include "tests/ui_library/LibraryFixture.h"
#include "ui/chrome/ListChangeMotion.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipCardAnimations.h"
#include "ui/clip/ClipInspector.h"
#include "ui/library/LibraryCardGrid.h"
#include "ui/library/LibraryClipModel.h"
#include "ui/library/LibrarySidebar.h"
#include "ui/library/LibraryThumbnails.h"
#include "ui/clip/ThumbnailLoader.h"

namespace tovra {
namespace {

using test::LibraryTest;
using test::waitFor;

class LibraryDetailTest : public LibraryTest {
protected:
    test::EachClickItsOwnGesture gestures;  // the clicks follow each other at machine speed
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

    // The mean difference of two pictures of one size, per pixel, over the three colour channels.
    static double meanDifference(const QImage& a, const QImage& b) {
        EXPECT_EQ(a.size(), b.size());
        double sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QColor one = a.pixelColor(x, y), other = b.pixelColor(x, y);
                sum += std::abs(one.red() - other.red()) + std::abs(one.green() - other.green()) +
                       std::abs(one.blue() - other.blue());
            }
        }
        return sum / std::max(1, a.width() * a.height());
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

TEST_F(LibraryDetailTest, TheGridsColumnsDependOnTheWindowsWidthAloneAndFillIt) {
    for (int i = 0; i < 3; ++i) storeText("card " + std::to_string(i));
    LibraryWindow& win = loadedWindow(LibraryViewMode::grid);
    LibraryCardGrid& grid = win.gridView();
    for (const int width : {900, 1040, 1180, 1320}) {
        win.resize(width, 680);
        QCoreApplication::processEvents();
        const int columns = grid.columns();
        // The columns use the width: no band as wide as another card stays empty.
        const int cell = grid.gridSize().width();
        EXPECT_LE(columns * cell, grid.viewport()->width()) << width;
        EXPECT_GT((columns + 1) * (LibraryCardGrid::minCardWidth + LibraryCardGrid::spacing), grid.viewport()->width() - 4)
            << width;
        // Enough clips to scroll: the same columns.
        for (int i = 0; i < 12; ++i) storeText("more " + std::to_string(width) + " " + std::to_string(i));
        ASSERT_TRUE(waitFor([&] { return grid.model()->rowCount() == int(controller->recentClips().size()); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.columns(), columns) << width;
        EXPECT_EQ(grid.gridSize().width(), cell) << width;
        // And back to a list that fits.
        win.state().setSearch(QStringLiteral("card 1"));
        ASSERT_TRUE(waitFor([&] { return grid.model()->rowCount() == 1; }));
        win.state().setSearch({});
        ASSERT_TRUE(waitFor([&] { return grid.model()->rowCount() > 1; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.columns(), columns) << width;
        EXPECT_EQ(grid.gridSize().width(), cell) << width;
    }
}

TEST_F(LibraryDetailTest, ARightClickedCardsMenuActsOnThatCard) {
    for (const char* text : {"alpha", "bravo", "charlie", "delta", "echo"}) storeText(text);
    LibraryWindow& win = loadedWindow(LibraryViewMode::grid);
    LibraryCardGrid& grid = win.gridView();
    QCoreApplication::processEvents();
    for (int row = 0; row < 5; ++row) {
        const Clip clip = win.state().clips()[row];
        QTest::mouseMove(grid.viewport(), grid.cardRect(row).center().toPoint());
        QTest::mousePress(grid.viewport(), Qt::RightButton, {}, grid.cardRect(row).center().toPoint());
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* open = qobject_cast<QMenu*>(top); open && open->isVisible()) menu = open;
            }
            return menu != nullptr;
        }));
        QTest::mouseRelease(grid.viewport(), Qt::RightButton, {}, grid.cardRect(row).center().toPoint());
        QAction* copy = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == "Copy") copy = action;
        }
        ASSERT_NE(copy, nullptr);
        const std::size_t writes = pasteboard.writes().size();
        copy->trigger();
        menu->close();
        ASSERT_TRUE(waitFor([&] { return pasteboard.writes().size() == writes + 1; }));
        std::string copied;
        for (const PasteboardItem& item : pasteboard.writes().back()) {
            for (const PasteboardEntry& entry : item) {
                if (entry.uti == "public.utf8-plain-text") copied.assign(entry.data.begin(), entry.data.end());
            }
        }
        EXPECT_EQ(copied, clip.preview) << row;
    }
}

TEST_F(LibraryDetailTest, ACardKeepsNoHoverLookOnceThePointerLeft) {
    storeText("alpha");
    storeText("bravo");
    LibraryWindow& win = loadedWindow(LibraryViewMode::grid);
    LibraryCardGrid& grid = win.gridView();
    const std::int64_t first = win.state().clips()[0].id;
    const auto cardPicture = [&] {
        QCoreApplication::processEvents();
        return grid.viewport()->grab(grid.cardRect(0).toAlignedRect()).toImage();
    };
    settleFor(std::chrono::milliseconds(100));
    emit grid.previews().changed(first);
    const QImage atRest = cardPicture();

    // The pointer comes over the first card.
    int wiggle = 0;
    ASSERT_TRUE(waitFor([&] {
        QTest::mouseMove(grid.viewport(), grid.cardRect(0).center().toPoint() + QPoint(wiggle++ % 2, 0));
        return !grid.cardsAtRest();
    }));
    settleFor(std::chrono::milliseconds(400));
    // Something about the card changes while it is hovered (a reload, its preview).
    emit grid.previews().changed(first);
    QCoreApplication::processEvents();
    // The pointer leaves for the empty space beside the cards; the hover fades out.
    QTest::mouseMove(grid.viewport(), QPoint(grid.viewport()->width() - 4, grid.viewport()->height() - 4));
    ASSERT_TRUE(waitFor([&] { return grid.cardsAtRest(); })) << "the card never came to rest";
    // As at rest; text may land a fraction of a pixel apart, the hover look differs by far more.
    EXPECT_LT(meanDifference(cardPicture(), atRest), 2.0) << "the card kept its hover look";
}

// Starring a card moves it to the front; the pointer stays where it was, over the card that
// glided into that place: that card is the hovered one once the cards rest, not the starred one.
TEST_F(LibraryDetailTest, HoverFollowsTheCardUnderThePointerAfterTheCardsMove) {
    for (const char* text : {"alpha", "bravo", "charlie", "delta"}) storeText(text);
    LibraryWindow& win = loadedWindow(LibraryViewMode::grid);
    LibraryCardGrid& grid = win.gridView();
    settleFor(std::chrono::milliseconds(100));
    const Clip starred = win.state().clips()[2];  // bravo
    const QPoint pointer = grid.cardRect(2).center().toPoint();
    int wiggle = 0;
    ASSERT_TRUE(waitFor([&] {
        QTest::mouseMove(grid.viewport(), pointer + QPoint(wiggle++ % 2, 0));
        return grid.animations().tracks(starred.id);
    }));
    controller->togglePin(starred);
    ASSERT_TRUE(waitFor([&] { return win.state().clips()[0].id == starred.id; }));
    const Clip underPointer = win.state().clips()[2];  // charlie glides into bravo's place
    ASSERT_NE(underPointer.id, starred.id);
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        return !grid.isMoving() && grid.animations().tracks(underPointer.id) && !grid.animations().tracks(starred.id);
    })) << "the hover stayed with the starred card";
}

TEST_F(LibraryDetailTest, GridChangesMoveOnTheQuickSpringFromWhereCardsStandAndNotAtAllUnderReduceMotion) {
    for (const char* text : {"alpha", "bravo", "charlie"}) storeText(text);
    LibraryWindow& win = loadedWindow(LibraryViewMode::grid);
    LibraryCardGrid& grid = win.gridView();
    qint64 clock = 1000;
    grid.clock = [&] { return clock; };
    QCoreApplication::processEvents();
    ASSERT_GE(grid.columns(), 3);
    const double cell = grid.gridSize().width();
    const qint64 duration = ListChangeMotion::durationMs(Motion::quick());
    const std::int64_t charlie = win.state().clips()[0].id;
    const std::int64_t alpha = win.state().clips()[2].id;
    using Pose = ListChangeMotion::Pose;

    // A new clip arrives first: the others move one column on.
    const Clip delta = storeText("delta");
    ASSERT_TRUE(waitFor([&] { return grid.model()->rowCount() == 4; }));
    const struct {
        const char* pose;
        qint64 at;
    } times[] = {{"start", 0}, {"middle", duration / 3}, {"end", duration}};
    for (const auto& t : times) {
        clock = 1000 + t.at;
        const Pose moved = grid.pose(charlie);
        const Pose joined = grid.pose(delta.id);
        const double progress = ListChangeMotion::progress(t.at);
        EXPECT_NEAR(moved.crossShift, -cell * (1 - progress), 0.5) << t.pose;
        EXPECT_EQ(moved.shift, 0) << t.pose;
        EXPECT_EQ(moved.opacity, 1) << t.pose;
        EXPECT_NEAR(joined.opacity, std::clamp(progress, 0.0, 1.0), 1e-6) << t.pose;
        EXPECT_NEAR(joined.scale, LibraryCardGrid::edgeScale + (1 - LibraryCardGrid::edgeScale) * progress, 1e-6) << t.pose;
    }
    EXPECT_EQ(grid.pose(charlie), Pose{});

    // Interrupted: another change in the middle of a glide starts from where the card stands.
    const auto drawnAt = [&](std::int64_t id) {
        const int row = static_cast<int>(std::find_if(win.state().clips().begin(), win.state().clips().end(),
                                                      [id](const Clip& clip) { return clip.id == id; }) -
                                         win.state().clips().begin());
        const QRectF place = grid.cardRect(row);
        const Pose now = grid.pose(id);
        return QPointF(place.left() + now.crossShift, place.top() + now.shift);
    };
    clock = 5000;
    storeText("echo");
    ASSERT_TRUE(waitFor([&] { return grid.model()->rowCount() == 5; }));
    clock = 5000 + duration / 3;
    ASSERT_NE(grid.pose(alpha), Pose{});
    const QPointF standing = drawnAt(alpha);
    finish(controller->deleteClips({delta.id}));
    ASSERT_TRUE(waitFor([&] { return grid.model()->rowCount() == 4; }));
    const QPointF resumed = drawnAt(alpha);
    EXPECT_NEAR(resumed.x(), standing.x(), 1);
    EXPECT_NEAR(resumed.y(), standing.y(), 1);
    EXPECT_NE(grid.pose(alpha), Pose{});  // on its way to the new place
    clock += duration;
    EXPECT_EQ(grid.pose(alpha), Pose{});

    // Reduce Motion: a change shows at once.
    accessibility.setReduceMotion(true);
    clock += 10;
    const Clip foxtrot = storeText("foxtrot");
    ASSERT_TRUE(waitFor([&] { return grid.model()->rowCount() == 5; }));
    EXPECT_FALSE(grid.isMoving());
    EXPECT_EQ(grid.pose(foxtrot.id), Pose{});
    EXPECT_EQ(grid.pose(charlie), Pose{});
}

// The planner on a grid of three columns: a card that leaves fades in its own column, and one
// that comes back first while it fades turns around where it stands, neither flashing to full
// nor jumping to the first column.
TEST(LibraryGridMotionTest, ACardThatComesBackWhileItFadesTurnsAroundInItsColumn) {
    using Pose = ListChangeMotion::Pose;
    const auto grid = [](std::vector<qint64> ids) {
        ListChangeMotion::Layout layout;
        layout.ids = std::move(ids);
        layout.extent = 100;
        layout.viewport = 400;
        layout.columns = 3;
        layout.crossExtent = 80;
        return layout;
    };
    const qint64 duration = ListChangeMotion::durationMs();
    ListChangeMotion motion(LibraryCardGrid::edgeScale);
    EXPECT_EQ(motion.change(grid({1, 2, 3, 4}), grid({1, 3, 4}), 1000), std::vector<qint64>{2});
    ASSERT_EQ(motion.ghosts(0, 1000).size(), 1u);
    EXPECT_EQ(motion.ghosts(0, 1000)[0].across, 80) << "it fades in the middle column";
    EXPECT_EQ(motion.pose(3, 1000).crossShift, 80) << "the next card glides back from where it stood";
    EXPECT_EQ(motion.pose(4, 1000).shift, 100) << "and the first of the next line up to this one";
    EXPECT_EQ(motion.pose(4, 1000).crossShift, -160);

    const qint64 back = 1000 + duration / 3;
    const double shown = motion.ghosts(0, back)[0].pose.opacity;
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 1);
    motion.change(grid({1, 3, 4}), grid({2, 1, 3, 4}), back);
    EXPECT_TRUE(motion.ghosts(0, back).empty());
    const Pose turned = motion.pose(2, back);
    EXPECT_NEAR(turned.opacity, shown, 1e-6) << "as far in as it was";
    EXPECT_EQ(turned.crossShift, 80) << "from the middle column, where it faded";
    EXPECT_EQ(turned.shift, 0);
    EXPECT_GT(motion.pose(2, back + duration / 3).opacity, shown);
    EXPECT_EQ(motion.pose(2, back + duration), Pose{});
}

TEST_F(LibraryDetailTest, AfterALockAndAnUnlockPicturesLoadAgainInTheGridAndTheList) {
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    storeItems({test::itemOf("public.png", std::string_view(png.constData(), std::size_t(png.size())))});
    LibraryWindow& win = loadedWindow(LibraryViewMode::grid);
    LibraryCardGrid& grid = win.gridView();
    const auto pictured = [&] {
        if (win.state().clips().empty()) return false;
        const Clip clip = win.state().clips()[0];
        return grid.previews().state(clip).image.has_value() && win.thumbnails().loader(clip).image().has_value();
    };
    ASSERT_TRUE(waitFor(pictured));
    controller->lock();
    EXPECT_FALSE(pictured());
    unlock(*controller);
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 1; }));
    EXPECT_TRUE(waitFor(pictured)) << "the pictures never came back";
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

// The copy key in the list or the grid copies the current clip whole (a list row shows a
// preview cut short); in the sidebar it copies nothing, and never the text of a row.
TEST_F(LibraryDetailTest, TheCopyKeyCopiesTheWholeClipAndNoRowText) {
    const std::string whole = "start " + std::string(400, 'x') + " end";
    storeText(whole);
    storeText("newer");
    const auto copiedText = [&]() -> std::string {
        for (const PasteboardItem& item : pasteboard.writes().back()) {
            for (const PasteboardEntry& entry : item) {
                if (entry.uti == "public.utf8-plain-text") return std::string(entry.data.begin(), entry.data.end());
            }
        }
        return {};
    };
    for (const LibraryViewMode mode : {LibraryViewMode::list, LibraryViewMode::grid}) {
        SCOPED_TRACE(mode == LibraryViewMode::list ? "list" : "grid");
        LibraryWindow& win = loadedWindow(mode);
        QAbstractItemView& view = mode == LibraryViewMode::list ? static_cast<QAbstractItemView&>(win.listView())
                                                                : win.gridView();
        view.setCurrentIndex(view.model()->index(1, 0));
        const std::size_t writes = pasteboard.writes().size();
        QApplication::clipboard()->setText(QStringLiteral("the user's"));
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([&] { return pasteboard.writes().size() == writes + 1; }));
        EXPECT_EQ(copiedText(), whole);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's"));

        QTest::keyClick(&win.sidebar(), Qt::Key_C, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(pasteboard.writes().size(), writes + 1);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's"));
    }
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
