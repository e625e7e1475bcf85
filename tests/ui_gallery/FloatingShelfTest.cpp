// The pinned shelf: its texts and looks, the newest-answer rule of its loads, the paste target
// taken at each tile press, and the panel's lifecycle (passive, placed, raised, dropped).
#include <QApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "controller/ClipRef.h"
#include "tests/ui_gallery/ShelfFixture.h"
#include "ui/chrome/LockedView.h"
#include "ui/chrome/WidgetRender.h"
#include "ui/gallery/FloatingShelfController.h"
#include "ui/gallery/FloatingShelfList.h"
#include "ui/gallery/FloatingShelfText.h"
#include "ui/gallery/FloatingShelfView.h"

namespace tovra {
namespace {

using test::HeldClipLoads;
using test::settle;
using test::valueClip;
using test::waitFor;

// Keeps the order of the clips, so one comparison checks both which clips are present and how they
// are sorted.
std::vector<std::int64_t> ids(const std::vector<Clip>& clips) {
    std::vector<std::int64_t> out;
    for (const Clip& clip : clips) out.push_back(clip.id);
    return out;
}

TEST(FloatingShelfTextTest, OriginSitsSixteenInsideTheRightEdgeAndCentresVerticallyBelowTheTop) {
    // The x is the area's right edge minus 152, which is the width of 136 plus a margin of 16. The
    // y is the vertical middle minus 220, half of the height of 440: 1920 x 1080 gives (1768,
    // 320). An area 300 high gives 150 - 220 = -70, so y is held at the area's top, 0, or 40 when
    // the area starts at 40.
    const struct {
        QRect area;
        QPoint origin;
    } cases[] = {
        {QRect(0, 0, 1920, 1080), QPoint(1920 - 152, 540 - 220)},
        {QRect(0, 32, 1280, 768), QPoint(1280 - 152, 32 + 384 - 220)},  // a panel on top
        {QRect(1920, 0, 1024, 768), QPoint(1920 + 1024 - 152, 384 - 220)},
        // Shorter than the shelf: its top (the header and its close button) stays on screen.
        {QRect(0, 0, 800, 300), QPoint(800 - 152, 0)},
        {QRect(0, 40, 800, 300), QPoint(800 - 152, 40)},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatingShelfText::origin(c.area), c.origin) << c.area.height();
}

TEST(FloatingShelfTextTest, TileTextsAndLooks) {
    const Clip clip = valueClip(7, ClipKind::text, "ship it");
    EXPECT_EQ(FloatingShelfText::tileHelp(clip), QStringLiteral("ship it"));
    EXPECT_EQ(FloatingShelfText::tileAccessibleName(clip), QStringLiteral("Paste ship it"));

    // The argument is the hover progress, 0 at rest and 1 when fully hovered; fill and border both
    // grow more opaque with it.
    const auto rest = FloatingShelfText::tileLook(0);
    const auto hovered = FloatingShelfText::tileLook(1);
    // QColor keeps its alpha as an integer, so it is compared with a tolerance.
    EXPECT_NEAR(rest.fill.alphaF(), 0.05, 0.005);
    EXPECT_NEAR(rest.border.alphaF(), 0.07, 0.005);
    EXPECT_NEAR(hovered.fill.alphaF(), 0.09, 0.005);
    EXPECT_NEAR(hovered.border.alphaF(), 0.14, 0.005);
    EXPECT_EQ(FloatingShelfText::tileLook(2), hovered);  // clamped

    // Tiles join from and leave to 94 % of their size.
    using Pose = ListChangeMotion::Pose;
    // Joining and leaving mirror each other: progress 0 of a join and progress 1 of a leave both
    // give {0, 0.94, 0}, and a finished join rests at {0, 1, 1}.
    EXPECT_EQ(ListChangeMotion::joinPose(0, FloatingShelfLayout::tileEntryScale), (Pose{0, 0.94, 0}));
    EXPECT_EQ(ListChangeMotion::joinPose(1, FloatingShelfLayout::tileEntryScale), (Pose{0, 1, 1}));
    EXPECT_EQ(ListChangeMotion::leavePose(1, FloatingShelfLayout::tileEntryScale), (Pose{0, 0.94, 0}));
}

// Holds the shelf controller under test. Tests normally call open(); one that must set a callback
// before the first show() builds the controller itself. view() dereferences the controller's
// current view, so the shelf has to be up when it is called.
class FloatingShelfTest : public test::ShelfFixture {
protected:
    void TearDown() override {
        shelf.reset();
        // Destroying the controller can leave objects waiting in deleteLater(); delivering those
        // events here ends them while the fixture's services still exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // With the default loads the shelf reads the pinned clips from the store; a test passes its
    // own function to decide what a load answers and when. A failed ASSERT in here leaves open()
    // but does not end the calling test.
    void open(FloatingShelfLoads loads = {}) {
        shelf = std::make_unique<FloatingShelfController>(context, std::move(loads));
        shelf->show();
        ASSERT_TRUE(shelf->isVisible());
    }
    FloatingShelfView& view() { return *shelf->view(); }

    std::unique_ptr<FloatingShelfController> shelf;
};

TEST_F(FloatingShelfTest, APassivePanelAtTheRightEdgeThatShowsThePinnedClipsNewestFirst) {
    unlock();
    const Clip first = store("first pinned");
    // Stored between the two pinned clips, so it would show up in the list if the shelf did not
    // filter.
    store("not pinned");
    const Clip second = store("second pinned");
    pin({first, second});

    open();
    FloatingPanel* panel = shelf->shelfPanel();
    EXPECT_EQ(panel->role(), FloatingPanel::Role::passive);
    // The window refuses the focus and is shown without being activated, so the application the
    // user works in stays in front and can receive the paste.
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel->size(), QSize(136, 440));
    EXPECT_EQ(panel->pos(), FloatingShelfText::origin(QGuiApplication::primaryScreen()->availableGeometry()));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Tovra Pinned Shelf"));
    EXPECT_EQ(view().closeButton().toolTip(), QStringLiteral("Close pinned shelf"));

    // The clips may arrive after show() has returned, so the rows are read once both are there.
    ASSERT_TRUE(waitFor([&] { return view().list().clips().size() == 2; }));
    EXPECT_EQ(ids(view().list().clips()), (std::vector<std::int64_t>{second.id, first.id}));
    EXPECT_FALSE(view().showsEmptyState());
    const QModelIndex row = view().list().model()->index(0, 0);
    EXPECT_EQ(row.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Paste second pinned"));
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), QStringLiteral("second pinned"));

    // Pinning elsewhere changes the recent clips, which reloads the shelf.
    const Clip third = store("pinned later");
    pin({third});
    // The new clip was stored unpinned, so a third tile means that the pin led to a reload of the
    // open shelf.
    ASSERT_TRUE(waitFor([&] { return view().list().clips().size() == 3; }));
    EXPECT_EQ(view().list().clips().front().id, third.id);
}

// Opened while the vault is locked the shelf says so in the popover's words (not "favorite
// clips show up here"), and its Unlock leads to the shelf's own empty state when nothing is
// pinned.
TEST_F(FloatingShelfTest, ALockedVaultSaysSoAndNoPinnedClipsShowTheEmptyState) {
    unlock();
    // One unpinned clip in the history makes the empty state at the end mean that nothing is
    // pinned, not that nothing is stored.
    store("never pinned");
    controller->lock();
    open();
    // The first load counts as answered under the lock too; waiting for it makes the checks below
    // read a settled state.
    ASSERT_TRUE(waitFor([&] { return view().state().loaded(); }));
    EXPECT_FALSE(view().showsEmptyState());
    ASSERT_TRUE(view().showsLockedState());
    EXPECT_EQ(view().lockedView().titleLabel()->text(), QStringLiteral("Vault locked"));
    EXPECT_EQ(view().lockedView().explanationLabel()->text(), QStringLiteral("Unlock to see your encrypted history."));
    EXPECT_TRUE(view().lockedView().unlockButton()->isVisible());

    QTest::mouseClick(view().lockedView().unlockButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return controller->isUnlocked(); }));
    // Checked without a further wait, so the locked message has to give way to the empty state
    // together with the unlock.
    EXPECT_FALSE(view().showsLockedState());
    EXPECT_TRUE(view().showsEmptyState());
    EXPECT_EQ(view().emptyText(), QStringLiteral("Favorite clips show up here"));
}

TEST_F(FloatingShelfTest, OnlyTheNewestLoadIsApplied) {
    unlock();
    const Clip stored = store("a pin reloads");
    // Records each load and leaves it open until answer() is called with its index, which lets the
    // test choose the order in which the answers arrive.
    HeldClipLoads held;
    open({held.load()});
    // Showing the shelf starts load 0; the pin below starts load 1.
    ASSERT_EQ(held.calls.size(), 1u);
    store("a copy is stored unpinned and reloads nothing");
    EXPECT_EQ(held.calls.size(), 1u);
    pin({stored});
    ASSERT_EQ(held.calls.size(), 2u);

    const std::vector<Clip> newer{valueClip(2, ClipKind::text, "newer", true)};
    const std::vector<Clip> older{valueClip(1, ClipKind::text, "older", true)};
    // Load 1 is answered while load 0 is still open. What counts is which load started last, not
    // which answer arrives last, or the older list would end up on screen.
    held.answer(1, newer);
    ASSERT_TRUE(waitFor([&] { return view().list().clips().size() == 1; }));
    held.answer(0, older);  // finishes after the newer one: dropped
    // A dropped answer gives nothing to wait for, so this leaves time for a wrong update to show.
    QTest::qWait(50);
    EXPECT_EQ(view().state().clips(), newer);
    EXPECT_TRUE(view().state().loaded());
}

TEST_F(FloatingShelfTest, ATilePressPastesIntoTheApplicationInFrontAtThatMoment) {
    unlock();
    const Clip clip = store("pasted from the shelf");
    pin({clip});
    const auto editor = FakeFrontmostApplication::makeApplication("org.example.Editor", "Editor", 101, 1);
    const auto terminal = FakeFrontmostApplication::makeApplication("org.example.Terminal", "Terminal", 102, 2);
    // Set before open(), because showing the shelf takes the application in front as the paste
    // target.
    h.frontmost.setFrontmost(editor);
    open();
    ASSERT_TRUE(controller->pasteTarget());
    EXPECT_EQ(controller->pasteTarget()->source.bundleID, "org.example.Editor");
    ASSERT_TRUE(waitFor([&] { return view().list().clips().size() == 1; }));

    // The shelf never took the focus: the user switched to the terminal since it opened.
    h.frontmost.setFrontmost(terminal);
    const std::size_t writes = h.pasteboard.writes().size();
    // Runs the handler the shelf installed, without any mouse position. It has to take the target
    // again before pasting, as the one from opening still names the editor.
    view().list().onPress(view().list().clips().front());
    ASSERT_TRUE(controller->pasteTarget());
    EXPECT_EQ(controller->pasteTarget()->source.bundleID, "org.example.Terminal");
    // The target is checked right after the press and the write is awaited, because the paste may
    // finish later.
    ASSERT_TRUE(waitFor([&] { return h.pasteboard.writes().size() > writes; }));
    EXPECT_TRUE(shelf->isVisible()) << "the shelf stays open after a paste";
}

TEST_F(FloatingShelfTest, AClickOnATileRunsThePressAndAClickBesideTheTilesDoesNot) {
    unlock();
    const Clip clip = store("clicked tile");
    pin({clip});
    open();
    FloatingShelfList& list = view().list();
    ASSERT_TRUE(waitFor([&] { return list.clips().size() == 1; }));
    std::vector<std::int64_t> pressed;
    // Replaces the shelf's own handler, so a press is recorded and nothing is pasted.
    list.onPress = [&](const Clip& c) { pressed.push_back(c.id); };
    const QPoint centre = list.tileRect(0).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(pressed, std::vector<std::int64_t>{clip.id});
    // A press outside every tile does nothing.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(2, list.viewport()->height() - 2));
    EXPECT_EQ(pressed.size(), 1u);

    // Dragged from below the tiles, the shelf moves like its background.
    QWidget* window = view().window();
    const QPoint before = window->pos();
    // A single tile leaves the lower part of the viewport free, so a point 10 pixels above its
    // bottom edge lies on the background.
    const QPoint below(centre.x(), list.viewport()->height() - 10);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, below);
    QTest::mouseMove(list.viewport(), below + QPoint(-40, 0));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, below + QPoint(-40, 0));
    // The window follows the mouse exactly, 40 pixels to the left, and the release that ends the
    // move must not count as a tile press.
    EXPECT_EQ(window->pos(), before - QPoint(40, 0));
    EXPECT_EQ(pressed.size(), 1u);
}

// A tile's payload may be tens of megabytes: it is read on a pool, and the drag begins
// when it has arrived, carrying the clip's reference and its content.
TEST_F(FloatingShelfTest, DraggingATileReadsItsContentOffTheMainThreadThenDragsItOut) {
    unlock();
    const Clip clip = store("dragged out of the shelf");
    pin({clip});
    open();
    FloatingShelfList& list = view().list();
    ASSERT_TRUE(waitFor([&] { return list.clips().size() == 1; }));
    std::vector<std::unique_ptr<QMimeData>> dragged;
    // Takes the place of the real drag, which would block in its own event loop until the drop;
    // the mime data is kept for the checks below.
    list.drags().run = [&](std::unique_ptr<QMimeData> data, QWidget&) { dragged.push_back(std::move(data)); };
    std::vector<std::int64_t> pressed;
    list.onPress = [&](const Clip& c) { pressed.push_back(c.id); };

    const QPoint from = list.tileRect(0).center();
    // Qt's drag distance plus 4 pixels, so the movement counts as a drag and not as an unsteady
    // click.
    const QPoint to = from + QPoint(0, QApplication::startDragDistance() + 4);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
    // Built by hand to state the buttons outright: a move has no button of its own, but the left
    // one has to be reported as held for this to be a drag.
    QMouseEvent move(QEvent::MouseMove, to, list.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
    // The event loop has not run since the move was sent, so a drag begun by now would mean that
    // the content was read inside the event handler. pending() shows that the read is under way.
    EXPECT_TRUE(dragged.empty()) << "the content was read on the main thread";
    EXPECT_TRUE(list.drags().pending());
    ASSERT_TRUE(waitFor([&] { return dragged.size() == 1; }));
    EXPECT_EQ(dragged[0]->text(), QStringLiteral("dragged out of the shelf"));
    EXPECT_EQ(ClipRef::decode(dragged[0]->data(ClipRef::mimeType)), ClipRef{clip.id});
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, to);
    EXPECT_TRUE(pressed.empty()) << "a drag is no click";
}

TEST_F(FloatingShelfTest, ShowWhileUpRaisesWithoutRebuildingAndRemembersTheTargetAgain) {
    unlock();
    h.frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.example.One", "One", 1, 1));
    int announced = 0;
    // Built here instead of with open(), because onWillShow has to be set before the first show().
    shelf = std::make_unique<FloatingShelfController>(context);
    shelf->onWillShow = [&] { ++announced; };
    shelf->show();
    FloatingPanel* panel = shelf->shelfPanel();
    panel->move(panel->pos() - QPoint(40, 40));  // the user dragged it
    const QPoint moved = panel->pos();
    // Counts loads started, not finished, so an equal value later means that the second show()
    // began none.
    const std::uint64_t loads = view().state().loadsStarted();

    h.frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.example.Two", "Two", 2, 2));
    shelf->show();
    EXPECT_EQ(shelf->shelfPanel(), panel);
    EXPECT_EQ(panel->pos(), moved);
    EXPECT_EQ(view().state().loadsStarted(), loads) << "no reload";
    // The second show() found the panel up and announced nothing, yet it still takes the paste
    // target again.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(controller->pasteTarget()->source.bundleID, "org.example.Two");

    // Left on a monitor that went away, it comes back to the nearest edge of a screen.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Puts the panel 300 pixels past the right edge but at a valid height, so x alone needs
    // correcting: the panel ends flush with the right edge and y stays 40 below the top.
    panel->move(available.right() + 300, available.top() + 40);
    shelf->show();
    EXPECT_EQ(shelf->shelfPanel(), panel);
    EXPECT_TRUE(available.contains(panel->geometry())) << panel->geometry().x();
    EXPECT_EQ(panel->geometry().right(), available.right());
    EXPECT_EQ(panel->y(), available.top() + 40);
}

TEST_F(FloatingShelfTest, CloseButtonOutsideClickAndLockHideIt) {
    unlock();
    pin({store("one")});
    open();
    QTest::mouseClick(&view().closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !shelf->isVisible(); }));
    // A hidden shelf has to stop watching for clicks, whichever way it was closed.
    EXPECT_FALSE(shelf->outsideClicks().isArmed());

    shelf->show();
    const QRect frame = shelf->shelfPanel()->frameGeometry();
    // The shelf stands near the right edge of the screen, so the point 50 pixels to its left is
    // both outside it and on the screen.
    clicks.press(1, frame.left() - 50, frame.top() + 10);
    ASSERT_TRUE(waitFor([&] { return !shelf->isVisible(); })) << "an outside click keeps it";

    shelf->show();
    // Taken before the lock and read after it, to show that the view dropped its clips and was not
    // merely hidden.
    FloatingShelfView* shown = shelf->view();
    ASSERT_TRUE(waitFor([&] { return shown->list().clips().size() == 1; }));
    controller->lock();
    EXPECT_FALSE(shelf->isVisible());
    EXPECT_TRUE(shown->state().clips().empty());
    shelf->hide();  // harmless when hidden
}

TEST_F(FloatingShelfTest, AnUnpinnedTileShrinksAwayUnlessMotionIsReduced) {
    unlock();
    const Clip a = store("a");
    const Clip b = store("b");
    const Clip c = store("c");
    pin({a, b, c});
    open();
    FloatingShelfList& list = view().list();
    // Waits for the entry motion to end as well, so the places noted below are those of tiles at
    // rest.
    ASSERT_TRUE(waitFor([&] { return list.clips().size() == 3 && !list.entering(); }));
    // The newest pin comes first, so a, b, c stand as c, b, a: row 1 is b and row 2 is a.
    const QRect bPlace = list.tileRect(1);
    const QRect aPlace = list.tileRect(2);

    ASSERT_TRUE(settle(controller->setPinned({b.id}, false)));
    ASSERT_TRUE(waitFor([&] { return view().state().clips().size() == 2; }));
    // The rows hold the new list at once; b is drawn on as a leaving tile and is no longer one of
    // the clips.
    EXPECT_EQ(ids(list.clips()), (std::vector<std::int64_t>{c.id, a.id}));
    EXPECT_TRUE(list.entering());
    const std::vector<FloatingShelfList::LeavingTile> leaving = list.leavingTiles();
    ASSERT_EQ(leaving.size(), 1u);
    EXPECT_EQ(leaving[0].id, b.id);
    EXPECT_NEAR(leaving[0].rect.center().y(), QRectF(bPlace).center().y(), 1) << "it leaves from where it stood";
    // The tile below glides up from its old row instead of jumping.
    EXPECT_NEAR(list.tilePose(a.id).shift, aPlace.top() - list.tileRect(1).top(), 1);
    // A press on the tile that goes reaches nothing.
    int presses = 0;
    // The click goes to the middle of b's old place, where a is still gliding in, so neither tile
    // may take it.
    list.onPress = [&](const Clip&) { ++presses; };
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, bPlace.center());
    EXPECT_EQ(presses, 0);
    ASSERT_TRUE(waitFor([&] { return !list.entering(); }));
    // Once the motion ends nothing of it may remain: no leaving tile, and a back in its resting
    // pose in row 1, where the next click finds it.
    EXPECT_TRUE(list.leavingTiles().empty());
    EXPECT_EQ(list.tilePose(a.id), ListChangeMotion::Pose{});
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.tileRect(1).center());
    EXPECT_EQ(presses, 1) << "at rest the tile in that row takes the press";

    // With reduced motion the same change applies at once, with no leaving tile and no gliding.
    accessibility.setReduceMotion(true);
    ASSERT_TRUE(settle(controller->setPinned({a.id}, false)));
    ASSERT_TRUE(waitFor([&] { return view().state().clips().size() == 1; }));
    EXPECT_EQ(ids(list.clips()), std::vector<std::int64_t>{c.id});
    EXPECT_FALSE(list.entering());
    EXPECT_TRUE(list.leavingTiles().empty());
}

TEST_F(FloatingShelfTest, AReloadKeepsThePlaceTheUserScrolledTo) {
    unlock();
    const Clip stored = store("pinned while the shelf is open");
    // Shared with the load function, which answers with the vector's content at the time of the
    // call, so the insertion further down reaches the next load.
    auto pinned = std::make_shared<std::vector<Clip>>();
    for (int i = 0; i < 300; ++i) pinned->push_back(valueClip(50'000 + i, ClipKind::text, "row " + std::to_string(i), true));
    open({[pinned] { return QtFuture::makeReadyFuture(*pinned); }});
    FloatingShelfList& list = view().list();
    ASSERT_TRUE(waitFor([&] { return list.clips().size() == 300; }));
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    const int scrolled = list.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    pinned->insert(pinned->begin(), valueClip(49'999, ClipKind::text, "newly pinned", true));
    // This pin merely sets off the reload. The answer comes from the vector, so row 301 is the
    // clip inserted above and not the stored one.
    pin({stored});
    ASSERT_TRUE(waitFor([&] { return list.clips().size() == 301; }));
    // The scroll offset is kept, not the tile under it: with one row added at the top, the tiles
    // below it sit one row further down.
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
}

TEST_F(FloatingShelfTest, ThousandsOfPinnedClipsPaintOnlyTheTilesInView) {
    unlock();  // the tiles show only while the vault is open
    std::vector<Clip> many;
    for (int i = 0; i < 5000; ++i) many.push_back(valueClip(10'000 + i, ClipKind::text, "pinned " + std::to_string(i), true));
    // Answered from memory, so the list receives 5000 clips without any of them being stored.
    open({[many] { return QtFuture::makeReadyFuture(many); }});
    FloatingShelfList& list = view().list();
    ASSERT_TRUE(waitFor([&] { return list.clips().size() == 5000; }));
    // Thumbnails come with painting, so the panel has to be rendered before they can be counted.
    renderWidget(*shelf->shelfPanel());
    // The whole rows that fit, plus two for rows cut off at the top and bottom edges: a viewport
    // of 400 with rows of 90 would give 4 + 2 = 6.
    const int perView = list.viewport()->height() / FloatingShelfList::rowHeight() + 2;
    EXPECT_GT(list.thumbnailCount(), 0);
    EXPECT_LE(list.thumbnailCount(), perView);
    // Scrolling to the end paints the last tiles, still without a loader per clip.
    list.scrollToBottom();
    renderWidget(*shelf->shelfPanel());
    // Two places have been painted by now, so up to two views' worth of thumbnails may be held,
    // still far from one per clip.
    EXPECT_LE(list.thumbnailCount(), 2 * perView);
    EXPECT_TRUE(list.tileRect(4999).intersects(list.viewport()->rect()));
}

}  // namespace
}  // namespace tovra
