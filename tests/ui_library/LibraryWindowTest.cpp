#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

#include "tests/support/qt/MnemonicWatch.h"
#include "tests/ui_library/LibraryFixture.h"
#include "ui/library/LibraryDrag.h"
#include "ui/library/LibraryScreenshots.h"
#include "ui/library/LibrarySidebar.h"
#include "ui/library/LibraryWindowController.h"

namespace tovra {
namespace {

using test::LibraryTest;
using test::waitFor;

class LibraryWindowTest : public LibraryTest {
protected:
    LibraryWindow& loadedWindow() {
        LibraryWindow& made = makeWindow();
        finish(made.state().reloadAll());
        return made;
    }

    // Drops the data on the sidebar row carrying `selection`.
    bool dropOn(LibraryWindow& win, const LibrarySelection& selection, const QMimeData& data) {
        LibrarySidebar& sidebar = win.sidebar();
        const int row = sidebar.rowFor(selection);
        EXPECT_GE(row, 0);
        const QPoint point = sidebar.visualItemRect(sidebar.item(row)).center();
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(sidebar.viewport(), &enter);
        QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(sidebar.viewport(), &drop);
        return drop.isAccepted();
    }

    static std::unique_ptr<QMimeData> refsData(const std::vector<Clip>& clips) {
        auto data = std::make_unique<QMimeData>();
        QByteArray lines;
        for (const Clip& clip : clips) lines += ClipRef{clip.id}.encode() + '\n';
        data->setData(ClipRef::mimeType, lines);
        return data;
    }

    bool bulkVisible(LibraryWindow& win) {
        return win.pinAction().isVisible() && win.collectionAction().isVisible() && win.deleteAction().isVisible();
    }
};

TEST_F(LibraryWindowTest, ToolbarShowsBulkActionsOnlyInListModeWithAChosenSelection) {
    const Clip a = storeText("alpha");
    const Clip b = storeText("beta");
    LibraryWindow& win = loadedWindow();
    EXPECT_EQ(win.toolbar().objectName(), "TovraLibraryToolbar");
    EXPECT_EQ(win.page(), LibraryWindow::Page::list);
    EXPECT_EQ(win.titleText(), "All Clips");
    EXPECT_EQ(win.subtitleText(), "2 items");
    EXPECT_FALSE(bulkVisible(win));  // only the automatic first-clip selection
    EXPECT_EQ(win.inspectorTitle(), QString());  // one clip: its inspector

    win.listView().selectionModel()->select(win.listView().model()->index(1, 0), QItemSelectionModel::Select);
    EXPECT_EQ(win.state().selected(), (std::set<std::int64_t>{a.id, b.id}));
    EXPECT_TRUE(bulkVisible(win));
    EXPECT_EQ(win.inspectorTitle(), "2 clips selected");
    EXPECT_EQ(win.gridAction().toolTip(), "Switch between grid and list");

    win.gridAction().trigger();
    EXPECT_EQ(win.page(), LibraryWindow::Page::grid);
    EXPECT_FALSE(bulkVisible(win));
    EXPECT_TRUE(win.gridAction().isVisible());
    win.listAction().trigger();
    EXPECT_EQ(win.page(), LibraryWindow::Page::list);
    EXPECT_FALSE(bulkVisible(win));  // the first clip again, chosen by the window
}

TEST_F(LibraryWindowTest, DeletingSeveralClipsAsksFirstAndARepeatedClickDeletesNothingElse) {
    const Clip a = storeText("alpha");
    const Clip b = storeText("beta");
    const Clip c = storeText("gamma");
    LibraryWindow& win = loadedWindow();
    win.state().setSelected({a.id, b.id});

    win.deleteAction().trigger();
    QMessageBox* box = win.deleteConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete 2 clips?");
    EXPECT_FALSE(box->isModal() && box->windowModality() == Qt::ApplicationModal);
    // Cancel deletes nothing.
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == "Cancel") button->click();
    }
    ASSERT_TRUE(waitFor([&] { return win.deleteConfirmation() == nullptr; }));
    QTest::qWait(50);
    EXPECT_EQ(win.state().clips().size(), 3u);

    win.deleteAction().trigger();
    box = win.deleteConfirmation();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == "Delete") button->click();
    }
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 1; }));
    EXPECT_EQ(win.state().clips()[0].id, c.id);
    // The reload selected the remaining clip on its own: Delete is gone and a repeated
    // trigger removes nothing.
    EXPECT_FALSE(bulkVisible(win));
    win.deleteAction().trigger();
    QTest::qWait(50);
    EXPECT_EQ(win.deleteConfirmation(), nullptr);
    EXPECT_EQ(controller->recentClips().size(), 1u);
}

TEST_F(LibraryWindowTest, DeletingOneClipDoesNotAsk) {
    const Clip a = storeText("alpha");
    storeText("beta");
    LibraryWindow& win = loadedWindow();
    win.state().setSelected({a.id});
    win.deleteAction().trigger();
    EXPECT_EQ(win.deleteConfirmation(), nullptr);
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 1; }));
}

TEST_F(LibraryWindowTest, DroppingThreeReferencesOnPinnedPinsThemAndSaysSo) {
    const Clip a = storeText("alpha");
    const Clip b = storeText("beta");
    const Clip c = storeText("gamma");
    LibraryWindow& win = loadedWindow();
    const auto data = refsData({a, b, c});
    EXPECT_TRUE(dropOn(win, LibrarySelection::pinned(), *data));
    ASSERT_TRUE(waitFor([&] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.shown.back().message, "Pinned 3 clips");
    EXPECT_EQ(toasts.shown.back().systemImage, "star.fill");
    for (const Clip& clip : controller->recentClips()) EXPECT_TRUE(clip.pinned) << clip.preview;
}

TEST_F(LibraryWindowTest, DroppingOnACollectionFilesOnlyListedClipsAndCountsThem) {
    const Clip a = storeText("alpha");
    const Clip b = storeText("beta");
    finish(controller->createCollection("Work"));
    LibraryWindow& win = loadedWindow();
    const std::int64_t work = win.state().collections().at(0).id;
    Clip gone = b;
    gone.id = 424242;  // a clip that is not listed
    const auto data = refsData({a, b, gone});
    EXPECT_TRUE(dropOn(win, LibrarySelection::collection(work), *data));
    ASSERT_TRUE(waitFor([&] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.shown.back().message, "Filed 2 clips");
    EXPECT_EQ(toasts.shown.back().systemImage, "folder.fill.badge.plus");
    EXPECT_EQ(win.state().collections().at(0).count, 2);
}

TEST_F(LibraryWindowTest, ForeignOrMalformedDropsDoNothing) {
    const Clip a = storeText("alpha");
    finish(controller->createCollection("Work"));
    LibraryWindow& win = loadedWindow();
    const std::int64_t work = win.state().collections().at(0).id;
    std::vector<std::unique_ptr<QMimeData>> payloads;
    payloads.push_back(std::make_unique<QMimeData>());
    payloads.back()->setText(QString::number(a.id));
    payloads.push_back(std::make_unique<QMimeData>());
    payloads.back()->setData(ClipRef::mimeType, "{\"id\": \"1\"}");
    payloads.push_back(std::make_unique<QMimeData>());
    payloads.back()->setData(ClipRef::mimeType, ClipRef{a.id}.encode() + "\nnot json");
    payloads.push_back(std::make_unique<QMimeData>());
    payloads.back()->setData(ClipRef::mimeType, "");
    payloads.push_back(std::make_unique<QMimeData>());
    payloads.back()->setData(ClipRef::mimeType, "{\"id\": 1.5}");
    for (const auto& payload : payloads) {
        EXPECT_FALSE(dropOn(win, LibrarySelection::pinned(), *payload));
        EXPECT_FALSE(dropOn(win, LibrarySelection::collection(work), *payload));
    }
    // A valid reference dropped on a row that is no drop target is refused too.
    EXPECT_FALSE(dropOn(win, LibrarySelection::all(), *refsData({a})));
    QTest::qWait(50);
    EXPECT_TRUE(toasts.shown.empty());
    EXPECT_FALSE(controller->recentClips()[0].pinned);
    EXPECT_FALSE(controller->recentClips()[0].collectionID.has_value());
}

TEST_F(LibraryWindowTest, DropsWhileLockedShowNoToast) {
    const Clip a = storeText("alpha");
    LibraryWindow& win = loadedWindow();
    controller->lock();
    EXPECT_TRUE(dropOn(win, LibrarySelection::pinned(), *refsData({a})));
    QTest::qWait(80);
    EXPECT_TRUE(toasts.shown.empty());
}

TEST_F(LibraryWindowTest, RowsDragTheReferenceAndThePrimaryText) {
    storeText("drag me");
    LibraryWindow& win = loadedWindow();
    QAbstractItemModel* model = win.listView().model();
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(0, 0)}));
    ASSERT_TRUE(data);
    const auto refs = LibraryDrag::references(data.get());
    ASSERT_TRUE(refs);
    EXPECT_EQ(refs->at(0).id, win.state().clips()[0].id);
    EXPECT_EQ(data->text(), "drag me");
}

TEST_F(LibraryWindowTest, RowMenuActsOnItsClipAndOffersTransformsForText) {
    const Clip a = storeText("alpha");
    const Clip link = storeText("https://example.com/x");
    finish(controller->createCollection("Q&A"));
    LibraryWindow& win = loadedWindow();
    auto titles = [](QMenu& menu) {
        QStringList out;
        for (QAction* action : menu.actions()) out << (action->isSeparator() ? "—" : test::shownText(action->text()));
        return out;
    };
    std::unique_ptr<QMenu> menu = win.rowMenu(a);
    EXPECT_EQ(titles(*menu),
              (QStringList{"Paste", "Copy", "Favorite", "Transform & Paste", "Add to Collection", "—", "Delete"}));
    // A collection shows its name as it was typed, "&" and all.
    ASSERT_TRUE(waitFor([&] { return win.state().collections().size() == 1; }));
    menu = win.rowMenu(a);
    QMenu* file = menu->actions()[4]->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(titles(*file), (QStringList{"None", "—", "Q&A"}));
    // Favorite acts on this row's clip, whatever is selected.
    win.state().setSelected({link.id});
    menu->actions()[2]->trigger();
    ASSERT_TRUE(waitFor([&] { return clipNamed("alpha").pinned; }));
    EXPECT_FALSE(clipNamed("https://example.com/x").pinned);
    // While locked every item is inert.
    controller->lock();
    win.rowMenu(a)->actions()[6]->trigger();
    unlock(*controller);
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == 2; }));
}

TEST_F(LibraryWindowTest, ALockEmptiesTheWindowAndKeepsItOpen) {
    storeText("alpha");
    finish(controller->createCollection("Work"));
    LibraryWindow& win = loadedWindow();
    ASSERT_EQ(win.page(), LibraryWindow::Page::list);
    controller->lock();
    EXPECT_TRUE(win.isVisible());
    EXPECT_EQ(win.page(), LibraryWindow::Page::empty);
    EXPECT_EQ(win.subtitleText(), "0 items");
    // Library, Types and only the New Collection row under Collections.
    EXPECT_LT(win.sidebar().rowFor(LibrarySelection::collection(1)), 0);
    EXPECT_EQ(win.sidebar().count(), 1 + 2 + 1 + 11 + 1 + 1);
}

// An Apps row names the application's ID, the text the Privacy tab's excluded apps take.
TEST_F(LibraryWindowTest, AppsRowsShowTheApplicationsID) {
    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 2, 2));
    storeText("alpha");
    LibraryWindow& win = loadedWindow();
    const int row = win.sidebar().rowFor(LibrarySelection::app("org.gnome.TextEditor"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(win.sidebar().item(row)->toolTip(), QStringLiteral("Text Editor\nApp ID: org.gnome.TextEditor"));
}

TEST_F(LibraryWindowTest, WindowControllerBuildsOnceAndKeepsStateAcrossClose) {
    storeText("alpha");
    LibraryWindowController owner(services(loads.get()));
    EXPECT_EQ(owner.window(), nullptr);
    owner.show();
    LibraryWindow* first = owner.window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Tovra Library");
    EXPECT_EQ(first->size(), QSize(1040, 680));
    ASSERT_TRUE(waitFor([&] { return first->state().clips().size() == 1; }));
    first->state().setSelection(LibrarySelection::pinned());
    first->searchField().setText("al");
    first->close();
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(settings.store().value("TovraLibrary").toByteArray().isEmpty());
    owner.show();
    EXPECT_EQ(owner.window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->state().selection(), LibrarySelection::pinned());
    EXPECT_EQ(first->state().search(), "al");
}

TEST_F(LibraryWindowTest, NewCollectionRowSubmitsAndEscapes) {
    LibraryWindow& win = loadedWindow();
    LibrarySidebar& sidebar = win.sidebar();
    QTest::mouseClick(sidebar.newCollectionButton(), Qt::LeftButton);
    EXPECT_TRUE(win.state().addingCollection());
    QTest::keyClicks(sidebar.collectionField(), "Recipes");
    QTest::keyClick(sidebar.collectionField(), Qt::Key_Escape);
    EXPECT_FALSE(win.state().addingCollection());
    EXPECT_TRUE(win.state().newCollection().isEmpty());
    QTest::mouseClick(sidebar.newCollectionButton(), Qt::LeftButton);
    QTest::keyClicks(sidebar.collectionField(), "Recipes");
    QTest::keyClick(sidebar.collectionField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return win.state().collections().size() == 1; }));
    EXPECT_EQ(win.state().collections()[0].name, "Recipes");
    EXPECT_GE(sidebar.rowFor(LibrarySelection::collection(win.state().collections()[0].id)), 0);
}

}  // namespace
}  // namespace tovra

namespace tovra {
namespace {

// ---- Renders for `make screenshots`

class LibraryRenderTest : public test::LibraryTest {};

TEST_F(LibraryRenderTest, RendersListGridEmptyStatesAndLocked) {
    frontmost.setFrontmost(RunningApplication{{"org.gnome.TextEditor", "Text Editor"}, 10, 1});
    storeText("Thanks for the thoughtful review \u2014 shipping the fix this afternoon.");
    storeText("https://tovra.app/privacy");
    frontmost.setFrontmost(RunningApplication{{"org.gnome.Terminal", "Terminal"}, 11, 2});
    const Clip key = storeText("AKIAQW3RTZ8UV5XY2BND  # deploy key");
    storeText("QFuture<SymmetricKey> unlock(QStringView reason);");
    const Clip mail = storeText("hello@example.com");
    test::settle(controller->setPinned({mail.id, key.id}, true));
    test::settle(controller->createCollection("Work"));
    const QString folder = QStringLiteral(TOVRA_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    auto services = [this] {
        LibraryServices made = LibraryTest::services(nullptr);
        made.now = [this] { return clock.now(); };
        return made;
    };
    QStringList states = libraryScreenshotStates();
    ASSERT_EQ(states.size(), 8);
    states << "locked";
    for (const QString& state : states) {
        if (state == "locked") controller->lock();
        auto render = renderLibrary(services(), state == "locked" ? QStringLiteral("list") : state);
        ASSERT_TRUE(test::settle(render)) << state.toStdString();
        const QImage image = render.result();
        EXPECT_EQ(image.size(), QSize(1040, 680)) << state.toStdString();
        EXPECT_TRUE(image.save(folder + QStringLiteral("/library-") + state + QStringLiteral(".png")));
    }
    EXPECT_TRUE(test::settle(renderLibrary(services(), QStringLiteral("no such state"))));
}

}  // namespace
}  // namespace tovra
