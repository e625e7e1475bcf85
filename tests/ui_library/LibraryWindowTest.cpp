#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleHints>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/controller/ScriptedImporter.h"
#include "tests/support/qt/MnemonicWatch.h"
#include "tests/ui_library/LibraryFixture.h"
#include "ui/chrome/LockedView.h"
#include "ui/clip/ClipInspector.h"
#include "ui/library/LibraryClipModel.h"
#include "ui/library/LibraryDrag.h"
#include "ui/library/LibraryScreenshots.h"
#include "ui/library/LibrarySidebar.h"
#include "ui/onboarding/ConfirmationSheet.h"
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

    // The four clips the delete tests choose from, oldest first.
    std::vector<Clip> storeFour() { return {storeText("alpha"), storeText("beta"), storeText("gamma"), storeText("delta")}; }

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

TEST_F(LibraryWindowTest, ToolbarShowsBulkActionsInListModeWheneverAClipIsSelected) {
    const Clip a = storeText("alpha");
    const Clip b = storeText("beta");
    LibraryWindow& win = loadedWindow();
    EXPECT_EQ(win.toolbar().objectName(), "TovraLibraryToolbar");
    EXPECT_EQ(win.page(), LibraryWindow::Page::list);
    EXPECT_EQ(win.titleText(), "All Clips");
    EXPECT_EQ(win.subtitleText(), "2 items");
    EXPECT_TRUE(bulkVisible(win));  // the first clip, selected by the reload
    EXPECT_EQ(win.inspectorTitle(), QString());  // one clip: its inspector

    // Clicking the row that is already selected keeps the group.
    QListView& list = win.listView();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(0, 0)).center());
    EXPECT_EQ(win.state().selected(), std::set<std::int64_t>{b.id});
    EXPECT_TRUE(bulkVisible(win));

    list.selectionModel()->select(list.model()->index(1, 0), QItemSelectionModel::Select);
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
    EXPECT_TRUE(bulkVisible(win));  // the first clip again
}

TEST_F(LibraryWindowTest, DeletingSeveralClipsAsksFirstAndADoubleClickDeletesNothingElse) {
    const std::vector<Clip> clips = storeFour();
    const Clip &a = clips[0], &b = clips[1], &c = clips[2], &d = clips[3];
    LibraryWindow& win = loadedWindow();
    win.state().setSelected({a.id, b.id});

    win.deleteAction().trigger();
    ConfirmationSheet* box = win.deleteConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->question(), "Delete 2 clips?");
    EXPECT_FALSE(box->isModal() && box->windowModality() == Qt::ApplicationModal);
    // Cancel deletes nothing.
    box->cancelButton().click();
    ASSERT_TRUE(waitFor([&] { return win.deleteConfirmation() == nullptr; }));
    QTest::qWait(50);
    EXPECT_EQ(win.state().clips().size(), 4u);

    // However slow the machine, the second click counts as part of a double click.
    QStyleHints& hints = *QGuiApplication::styleHints();
    const int interval = hints.mouseDoubleClickInterval();
    hints.setMouseDoubleClickInterval(60000);
    win.deleteAction().trigger();
    box = win.deleteConfirmation();
    ASSERT_NE(box, nullptr);
    box->confirmButton().click();
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 2; }));
    // The reload selected the neighbour of the deleted clips on its own (gamma, listed above
    // them) and the group is back, but the second click of a double click removes nothing.
    EXPECT_EQ(win.state().selected(), std::set<std::int64_t>{c.id});
    EXPECT_TRUE(bulkVisible(win));
    win.deleteAction().trigger();
    QTest::qWait(50);
    EXPECT_EQ(win.deleteConfirmation(), nullptr);
    EXPECT_EQ(controller->recentClips().size(), 2u);
    // A click after the double-click interval deletes the selected clip.
    hints.setMouseDoubleClickInterval(0);
    win.deleteAction().trigger();
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == 1; }));
    EXPECT_EQ(controller->recentClips()[0].id, d.id);
    hints.setMouseDoubleClickInterval(interval);
}

// While the user is asked, one of the clips goes elsewhere (the expiry sweep, another
// surface): the confirmed delete still takes the others, and nothing the user did not choose.
TEST_F(LibraryWindowTest, AConfirmedDeleteTakesTheChosenClipsLeftAfterAReload) {
    const std::vector<Clip> clips = storeFour();
    const Clip &a = clips[0], &b = clips[1], &c = clips[2], &d = clips[3];
    LibraryWindow& win = loadedWindow();
    win.state().setSelected({a.id, b.id, c.id});
    win.deleteAction().trigger();
    ConfirmationSheet* box = win.deleteConfirmation();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(test::settle(controller->deleteClips({a.id})));
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 3; }));
    box->confirmButton().click();
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == 1; }));
    EXPECT_EQ(controller->recentClips()[0].id, d.id);
}

// A lock while the user is asked closes the question: after the unlock nothing waits to
// delete the clips chosen before it.
TEST_F(LibraryWindowTest, ALockClosesTheDeleteQuestion) {
    const std::vector<Clip> clips = storeFour();
    LibraryWindow& win = loadedWindow();
    win.state().setSelected({clips[0].id, clips[1].id});
    win.deleteAction().trigger();
    QPointer<ConfirmationSheet> box = win.deleteConfirmation();
    ASSERT_NE(box, nullptr);
    controller->lock();
    ASSERT_TRUE(waitFor([&] { return box.isNull() && win.deleteConfirmation() == nullptr; }));
    unlock(*controller);
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 4; }));
    QTest::qWait(50);
    EXPECT_EQ(controller->recentClips().size(), 4u);
}

// Deleting the clip the user chose far down the list selects the clip that followed it, in
// view; a second Delete takes that one, which the user sees, never the pinned favourite at the
// top; and a selection scrolled out of view is not deleted without asking.
TEST_F(LibraryWindowTest, ADeleteSelectsTheNeighbourInViewAndNeverTakesAClipUnseen) {
    const Clip favourite = storeText("favourite");
    std::vector<Clip> notes;
    for (int i = 0; i < 40; ++i) notes.push_back(storeText("note " + std::to_string(i)));
    ASSERT_TRUE(test::settle(controller->setPinned({favourite.id}, true)));
    LibraryWindow& win = loadedWindow();
    QListView& list = win.listView();
    const auto& model = static_cast<const LibraryClipModel&>(*list.model());
    ASSERT_EQ(model.rowOf(favourite.id), 0);
    const auto inView = [&](const Clip& clip) {
        const int row = model.rowOf(clip.id);
        return row >= 0 && list.viewport()->rect().contains(list.visualRect(model.index(row)));
    };
    QStyleHints& hints = *QGuiApplication::styleHints();
    const int interval = hints.mouseDoubleClickInterval();
    hints.setMouseDoubleClickInterval(0);

    // Newest first: note 10 lies far below the favourite. The user scrolls there and clicks it.
    list.scrollTo(model.index(model.rowOf(notes[10].id)), QAbstractItemView::PositionAtCenter);
    ASSERT_GT(list.verticalScrollBar()->value(), 0);
    ASSERT_FALSE(inView(favourite));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(model.index(model.rowOf(notes[10].id))).center());
    ASSERT_EQ(win.state().selected(), std::set<std::int64_t>{notes[10].id});

    win.deleteAction().trigger();
    EXPECT_EQ(win.deleteConfirmation(), nullptr);
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 40; }));
    EXPECT_EQ(win.state().selected(), std::set<std::int64_t>{notes[9].id}) << "not the clip below the deleted one";
    EXPECT_TRUE(waitFor([&] { return inView(notes[9]); }));

    win.deleteAction().trigger();
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 39; }));
    EXPECT_EQ(model.rowOf(favourite.id), 0) << "the favourite was deleted unseen";
    EXPECT_EQ(model.rowOf(notes[9].id), -1);
    EXPECT_EQ(win.state().selected(), std::set<std::int64_t>{notes[8].id});

    // The row's own menu on the selected clip: its neighbour again.
    std::unique_ptr<QMenu> menu = win.rowMenu(win.state().clips()[std::size_t(model.rowOf(notes[8].id))]);
    const QList<QAction*> items = menu->actions();
    const auto remove = std::find_if(items.begin(), items.end(), [](QAction* a) { return a->text().contains("Delete"); });
    ASSERT_NE(remove, items.end());
    (*remove)->trigger();
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 38; }));
    EXPECT_EQ(win.state().selected(), std::set<std::int64_t>{notes[7].id});

    // Scrolled back to the top, the selected clip is out of view: Delete asks, and Cancel keeps it.
    list.verticalScrollBar()->setValue(0);
    ASSERT_FALSE(inView(notes[7]));
    win.deleteAction().trigger();
    ConfirmationSheet* box = win.deleteConfirmation();
    ASSERT_NE(box, nullptr) << "a clip out of view was deleted without asking";
    EXPECT_EQ(box->question(), "Delete the selected clip?");
    box->cancelButton().click();
    QTest::qWait(50);
    EXPECT_EQ(controller->recentClips().size(), 38u);
    hints.setMouseDoubleClickInterval(interval);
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

// A vault of more clips than the controller keeps as its recent ones.
class LibraryLargeVaultTest : public LibraryWindowTest {
protected:
    void SetUp() override {
        scripted = std::make_shared<test::ScriptedImporter>();
        scripted->store = dir / "Maccy" / "Storage.sqlite";
        importer = scripted;
        LibraryWindowTest::SetUp();
        std::filesystem::create_directories(scripted->store.parent_path());
        std::ofstream(scripted->store) << "store";
        const std::size_t count = ClipboardController::recentLimit + 1;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string text = "old clip " + std::to_string(i);
            scripted->drafts.emplace_back(
                ClipKind::text,
                std::vector<Representation>{Representation("public.utf8-plain-text", Payload::makeInline(test::bytesOf(text)), 0)},
                std::nullopt, std::nullopt, Timestamp{} + std::chrono::hours(400000) + std::chrono::seconds(i), false);
        }
        auto imported = controller->importFromMaccy();
        ASSERT_TRUE(test::settle(imported));
        ASSERT_EQ(imported.result().stored, std::int64_t(count));
        toasts.shown.clear();
    }
    std::shared_ptr<test::ScriptedImporter> scripted;
};

TEST_F(LibraryLargeVaultTest, DroppingOnPinnedPinsAClipThatIsNeitherListedNorRecentAndCountsOnlyClipsThatExist) {
    LibraryWindow& win = loadedWindow();
    ASSERT_EQ(win.state().clips().size(), ClipboardController::recentLimit + 1);
    // The oldest clip: beyond the recent clips, and not listed once Pinned is chosen.
    const Clip oldest = win.state().clips().back();
    ASSERT_EQ(oldest.preview, "old clip 0");
    win.state().setSelection(LibrarySelection::pinned());
    ASSERT_TRUE(waitFor([&] { return win.state().clips().empty(); }));
    Clip gone = oldest;
    gone.id = 4242424;  // no such clip
    EXPECT_TRUE(dropOn(win, LibrarySelection::pinned(), *refsData({oldest, gone})));
    ASSERT_TRUE(waitFor([&] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.shown.back().message, "Pinned 1 clip");
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 1; }));
    EXPECT_EQ(win.state().clips()[0].id, oldest.id);
    EXPECT_TRUE(win.state().clips()[0].pinned);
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

TEST_F(LibraryWindowTest, DragsReadOneClipsContentInTheBackgroundAndNothingForSeveral) {
    storeText("older");
    storeText("drag me");
    LibraryWindow& win = loadedWindow();
    std::vector<std::unique_ptr<QMimeData>> dragged;
    win.drags().run = [&](std::unique_ptr<QMimeData> data, QWidget&) { dragged.push_back(std::move(data)); };
    const std::vector<Clip> clips = win.state().clips();
    loads->calls.clear();

    // Several rows: their references at once, and no payload is read at all.
    win.drags().drag(clips, win.listView());
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_TRUE(loads->calls.empty());
    const auto refs = LibraryDrag::references(dragged[0].get());
    ASSERT_TRUE(refs);
    ASSERT_EQ(refs->size(), 2u);
    EXPECT_EQ(refs->at(0).id, clips[0].id);
    EXPECT_EQ(refs->at(1).id, clips[1].id);
    EXPECT_FALSE(dragged[0]->hasText());

    // One row: its content is read through the background read, and the drag waits for it.
    loads->holding = true;
    win.drags().drag({clips[0]}, win.listView());
    EXPECT_EQ(loads->calls, std::vector<std::string>{"item:" + std::to_string(clips[0].id)});
    EXPECT_TRUE(win.drags().pending());
    EXPECT_EQ(dragged.size(), 1u);
    loads->release(0);
    ASSERT_TRUE(waitFor([&] { return dragged.size() == 2; }));
    EXPECT_EQ(LibraryDrag::references(dragged[1].get())->at(0).id, clips[0].id);
    EXPECT_EQ(dragged[1]->text(), "drag me");

    // A newer drag makes the older one's late content drag nothing.
    win.drags().drag({clips[1]}, win.listView());
    win.drags().drag({clips[0]}, win.listView());
    loads->release(2);
    loads->release(1);
    ASSERT_TRUE(waitFor([&] { return dragged.size() == 3; }));
    QTest::qWait(20);
    EXPECT_EQ(dragged.size(), 3u);
    EXPECT_EQ(dragged[2]->text(), "drag me");

    // The list's own drag data carries references only.
    QAbstractItemModel* model = win.listView().model();
    std::unique_ptr<QMimeData> own(model->mimeData({model->index(0, 0)}));
    EXPECT_EQ(LibraryDrag::references(own.get())->at(0).id, clips[0].id);
    EXPECT_FALSE(own->hasText());
}

// What other programs get from one clip's drag: its content under its MIME type, each file of
// a list of files, and nothing but the reference for content too large to hand over.
TEST(LibraryDragData, OtherProgramsGetTheContentUpToTheLargestTransfer) {
    const QByteArray ref = ClipRef{7}.encode();
    const auto provider = [&](const std::string& type, const QByteArray& data) {
        ClipItemProvider made;
        made.registrations.push_back({ClipRef::contentType.toStdString(), ClipItemProvider::Visibility::ownProcess, ref});
        made.registrations.push_back({type, ClipItemProvider::Visibility::all, data});
        return made;
    };
    const QByteArray largest(LibraryDrag::largestOfferedContent, 'x');
    struct Row {
        const char* name;
        std::string type;
        QByteArray data;
        QString format;  // what the drop offers besides the reference; empty for nothing
    } rows[] = {
        {"text", "public.utf8-plain-text", "hello", "text/plain"},
        {"text at the limit", "public.utf8-plain-text", largest, "text/plain"},
        {"text past the limit", "public.utf8-plain-text", largest + "x", {}},
        {"picture", "public.png", "\x89PNG", "image/png"},
        {"picture past the limit", "public.png", largest + "x", {}},
        {"files", "public.file-url", "file:///tmp/a%20b.pdf\r\n# a comment\nfile:///tmp/c.txt\n", "text/uri-list"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QMimeData> data = LibraryDrag::mimeData(provider(row.type, row.data));
        ASSERT_TRUE(LibraryDrag::references(data.get()));
        EXPECT_EQ(LibraryDrag::references(data.get())->at(0).id, 7);
        QStringList offered = data->formats();
        offered.removeAll(ClipRef::mimeType);
        if (row.format.isEmpty()) {
            EXPECT_TRUE(offered.isEmpty()) << offered.join(' ').toStdString();
            continue;
        }
        EXPECT_TRUE(offered.contains(row.format)) << offered.join(' ').toStdString();
        const QByteArray content = row.format == "text/plain" ? data->text().toUtf8() : data->data(row.format);
        if (row.format != "text/uri-list") {
            EXPECT_EQ(content, row.data);
        }
    }
    const std::unique_ptr<QMimeData> files = LibraryDrag::mimeData(provider("public.file-url", rows[5].data));
    EXPECT_EQ(files->urls(), (QList<QUrl>{QUrl("file:///tmp/a%20b.pdf"), QUrl("file:///tmp/c.txt")}));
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

// Until its first answer the window lists nothing rather than the empty state, which would tell
// someone with thousands of clips to copy something; an empty answer then shows it.
TEST_F(LibraryWindowTest, TheEmptyStateWaitsForTheFirstAnswer) {
    storeText("alpha");
    for (const bool empty : {false, true}) {
        loads->holding = true;
        loads->calls.clear();
        LibraryWindow& win = makeWindow();
        const QFuture<void> reload = win.state().reloadClips();
        EXPECT_NE(win.page(), LibraryWindow::Page::empty) << empty;
        if (empty) win.state().setSearch(QStringLiteral("nothing like it"));
        loads->holding = false;
        loads->releaseAll();
        finish(reload);
        ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == (empty ? 0u : 1u); })) << empty;
        ASSERT_TRUE(waitFor([&] { return (win.page() == LibraryWindow::Page::empty) == empty; })) << empty;
    }
}

// A lock empties the window but keeps it open, and says the vault is locked rather than that
// the library is empty; its Unlock brings the clips back.
TEST_F(LibraryWindowTest, ALockEmptiesTheWindowAndSaysTheVaultIsLocked) {
    storeText("alpha");
    finish(controller->createCollection("Work"));
    LibraryWindow& win = loadedWindow();
    ASSERT_EQ(win.page(), LibraryWindow::Page::list);
    controller->lock();
    EXPECT_TRUE(win.isVisible());
    EXPECT_EQ(win.page(), LibraryWindow::Page::locked);
    EXPECT_TRUE(win.lockedView().isVisible());
    EXPECT_EQ(win.lockedView().titleLabel()->text(), "Vault locked");
    EXPECT_EQ(win.lockedView().explanationLabel()->text(), "Unlock to see your encrypted history.");
    EXPECT_EQ(win.subtitleText(), "0 items");
    EXPECT_TRUE(win.state().clips().empty());
    // Library, Types and only the New Collection row under Collections.
    EXPECT_LT(win.sidebar().rowFor(LibrarySelection::collection(1)), 0);
    EXPECT_EQ(win.sidebar().count(), 1 + 2 + 1 + 11 + 1 + 1);

    QTest::mouseClick(win.lockedView().unlockButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return controller->isUnlocked() && win.state().clips().size() == 1; }));
    EXPECT_EQ(win.page(), LibraryWindow::Page::list);
}

// An empty vault that is unlocked shows the library's own empty state again.
TEST_F(LibraryWindowTest, AfterAnUnlockAnEmptyVaultShowsTheLibrarysOwnEmptyState) {
    LibraryWindow& win = loadedWindow();
    ASSERT_EQ(win.page(), LibraryWindow::Page::empty);
    controller->lock();
    EXPECT_EQ(win.page(), LibraryWindow::Page::locked);
    unlock(*controller);
    ASSERT_TRUE(waitFor([&] { return win.page() == LibraryWindow::Page::empty; }));
    EXPECT_EQ(win.emptyTitle(), "Your library is empty");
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
    // The offscreen screen (800 × 800) is narrower than the window's least width: it gets that
    // width, from the left edge of the free area, and its usual height, which fits.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(available.width(), first->minimumSizeHint().width());
    EXPECT_EQ(first->size(), QSize(first->minimumSizeHint().width(), 680));
    EXPECT_LE(first->geometry().left() - available.left(), 2);
    ASSERT_TRUE(waitFor([&] { return first->state().clips().size() == 1; }));
    first->state().setSelection(LibrarySelection::pinned());
    first->searchField().setText("al");
    first->close();
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(settings.store().value("TovraLibrary").toByteArray().isEmpty());
    // A frame unchanged since the last close is not written again: a save waits for the disk.
    // (The window is wider than this screen: its first showing again moves it to the edge.)
    owner.show();
    first->close();
    int frameWrites = 0;
    QObject::connect(&settings, &Settings::changed, first, [&](const QString& key) { frameWrites += key == "TovraLibrary"; });
    owner.show();
    first->close();
    EXPECT_EQ(frameWrites, 0);
    first->move(first->pos() + QPoint(0, 10));
    owner.show();
    first->close();
    EXPECT_EQ(frameWrites, 1) << "a moved window's frame is kept";
    owner.show();
    EXPECT_EQ(owner.window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->state().selection(), LibrarySelection::pinned());
    EXPECT_EQ(first->state().search(), "al");
    // Minimised, the window comes back on the next show.
    first->showMinimized();
    ASSERT_TRUE(first->isMinimized());
    owner.show();
    EXPECT_FALSE(first->isMinimized());
    // Left on a monitor that went away, it comes back onto a screen when asked for again.
    first->move(available.right() + 300, available.top() + 40);
    owner.show();
    EXPECT_LE(first->geometry().left() - available.left(), 2);
    EXPECT_TRUE(available.intersects(first->geometry()));
}

// A quit with the window open ends the program without hiding it; the frame the user moved it
// to is still the one the next start opens with.
TEST_F(LibraryWindowTest, AFrameMovedWhileOpenIsKeptAtQuit) {
    QByteArray atQuit;
    {
        LibraryWindowController owner(services(loads.get()));
        owner.show();
        owner.window()->close();
        owner.show();
        owner.window()->move(owner.window()->pos() + QPoint(0, 25));
        atQuit = owner.window()->saveGeometry();
        ASSERT_NE(settings.store().value("TovraLibrary").toByteArray(), atQuit);
    }
    EXPECT_EQ(settings.store().value("TovraLibrary").toByteArray(), atQuit);
}

// However narrow the list gets, its rows are as wide as it is: no sideways scroll bar, and
// the star at a row's end stays in sight.
TEST_F(LibraryWindowTest, TheListsRowsAreAsWideAsTheList) {
    const Clip pinned = storeText("A favourite with a long enough preview to be cut short at the end of its row");
    finish(controller->setPinned({pinned.id}, true));
    LibraryWindow& win = loadedWindow();
    QListView& list = win.listView();
    auto* split = qobject_cast<QSplitter*>(list.parentWidget());
    ASSERT_NE(split, nullptr);
    split->setSizes({list.minimumWidth(), 2000});
    ASSERT_TRUE(waitFor([&] { return list.width() == list.minimumWidth(); }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(list.visualRect(list.model()->index(0, 0)).right(), list.viewport()->width() - 1);
}

// A closed library reads nothing while clips are copied, pinned and deleted; showing it again
// reloads everything once, and lists what a new opening would, with the chosen clip still
// chosen and the list where the user scrolled it.
TEST_F(LibraryWindowTest, AClosedLibraryReadsNothingAndComesBackFreshWhereItWasLeft) {
    for (int i = 0; i < 40; ++i) storeText("clip " + std::to_string(i));
    LibraryWindowController owner(services(loads.get()));
    owner.show();
    LibraryWindow& win = *owner.window();
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 40 && loads->calls.size() >= 3; }));
    const Clip chosen = win.state().clips()[20];
    win.state().setSelected({chosen.id});
    QScrollBar& bar = *win.listView().verticalScrollBar();
    ASSERT_GT(bar.maximum(), 10);
    bar.setValue(10);
    settleFor(std::chrono::milliseconds(50));

    win.close();
    loads->calls.clear();
    for (const char* text : {"copied while closed", "and another"}) storeText(text);
    finish(controller->setPinned({win.state().clips().back().id}, true));
    finish(controller->deleteClips({win.state().clips()[30].id}));
    settleFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(loads->calls.empty()) << loads->calls.size() << " reads while closed, the first " << loads->calls[0];

    owner.show();
    auto newest = controller->libraryClips(ClipFilters::none, "");
    ASSERT_TRUE(test::settle(newest));
    ASSERT_TRUE(waitFor([&] { return idsOf(win.state().clips()) == idsOf(newest.result()); }));
    settleFor(std::chrono::milliseconds(50));
    std::vector<std::string> calls = loads->calls;
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"clips:", "collections", "sources"}));
    EXPECT_EQ(win.state().selected(), std::set<std::int64_t>{chosen.id});
    EXPECT_EQ(bar.value(), 10);
}

// Closed for a quiet spell, the library lets go of its clips, their pictures and the
// inspected clip (an open window keeps them); the next opening lists them again with the
// entry, the search, the chosen clip and the place in the list as the user left them.
TEST_F(LibraryWindowTest, AClosedLibraryLetsGoOfItsClipsAndComesBackWhereItWasLeft) {
    for (int i = 0; i < 40; ++i) storeText("clip " + std::to_string(i));
    LibraryWindowController owner(services(loads.get()));
    owner.show();
    LibraryWindow& win = *owner.window();
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 40; }));
    win.searchField().setText("clip");
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 40 && win.state().search() == "clip"; }));
    const Clip chosen = win.state().clips()[20];
    win.state().setSelected({chosen.id});
    ASSERT_TRUE(win.inspector().clip().has_value());
    QScrollBar& bar = *win.listView().verticalScrollBar();
    ASSERT_GT(bar.maximum(), 10);
    bar.setValue(10);
    settleFor(std::chrono::milliseconds(50));

    owner.letGoWhileClosed();  // open: kept
    EXPECT_EQ(win.state().clips().size(), 40u);
    win.close();
    owner.letGoWhileClosed();
    EXPECT_TRUE(win.state().clips().empty());
    EXPECT_EQ(win.listView().model()->rowCount(), 0);
    EXPECT_FALSE(win.inspector().clip().has_value());

    owner.show();
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 40 && !win.state().clipsPartial(); }));
    settleFor(std::chrono::milliseconds(50));
    EXPECT_EQ(win.state().search(), "clip");
    EXPECT_EQ(win.searchField().text(), "clip");
    EXPECT_EQ(win.state().selected(), std::set<std::int64_t>{chosen.id});
    ASSERT_TRUE(win.inspector().clip().has_value());
    EXPECT_EQ(win.inspector().clip()->id, chosen.id);
    EXPECT_EQ(bar.value(), 10);
}

// The listed clips are held once: the read's answer is the state's list, the list view's rows
// are its clips, and once a closed window lets go of them nothing holds them.
TEST_F(LibraryWindowTest, AnOpenLibraryHoldsItsClipsOnce) {
    for (int i = 0; i < 30; ++i) storeText("clip " + std::to_string(i));
    LibraryWindowController owner(services(loads.get()));
    owner.show();
    LibraryWindow& win = *owner.window();
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 30 && loads->clipReads.back().isFinished(); }));
    // The opening reads the sidebar's lists after its clips, and a copy stored while they load
    // is read again with them (that reload may have read before it): the copy comes once the
    // lists are in, as on a quiet machine. A reload of the same entry takes the opening's
    // place; it shares the clips' read.
    finish(win.state().reloadAll(true));
    const std::size_t reads = loads->clipReads.size();
    storeText("one more");  // joins the list, which is replaced in place
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 31; }));
    settleFor(std::chrono::milliseconds(50));
    EXPECT_EQ(loads->clipReads.size(), reads);

    const ClipList& listed = win.state().clipList();
    EXPECT_EQ(listed.get(), win.state().clipRead().result().get());
    const auto& model = static_cast<const LibraryClipModel&>(*win.listView().model());
    ASSERT_EQ(model.rowCount(), 31);
    for (int row = 0; row < model.rowCount(); ++row) EXPECT_EQ(&model.clip(row), &listed->at(std::size_t(row)));

    const std::weak_ptr<const std::vector<Clip>> held = listed;
    win.close();
    owner.letGoWhileClosed();
    loads->clipReads.clear();  // the test's own record of the answers
    EXPECT_TRUE(held.expired());
}

// A right click opens a menu for what it is on; it neither chooses the collection under it
// nor replaces the rows the user selected.
TEST_F(LibraryWindowTest, ARightClickLeavesTheChosenEntryAndTheSelectionAlone) {
    const Clip a = storeText("alpha");
    const Clip b = storeText("beta");
    const Clip c = storeText("gamma");
    finish(controller->createCollection("Recipes"));
    LibraryWindow& win = loadedWindow();
    ASSERT_TRUE(waitFor([&] { return win.state().collections().size() == 1; }));
    win.state().setSelected({a.id, c.id});
    QCoreApplication::processEvents();
    const std::optional<LibrarySelection> shown = win.state().selection();

    LibrarySidebar& sidebar = win.sidebar();
    const int row = sidebar.rowFor(LibrarySelection::collection(win.state().collections()[0].id));
    ASSERT_GE(row, 0);
    const QPoint onCollection = sidebar.visualItemRect(sidebar.item(row)).center();
    QTest::mousePress(sidebar.viewport(), Qt::RightButton, {}, onCollection);
    QTest::mouseRelease(sidebar.viewport(), Qt::RightButton, {}, onCollection);
    EXPECT_EQ(win.state().selection(), shown);
    EXPECT_EQ(win.titleText(), "All Clips");

    QListView& list = win.listView();
    const auto* model = static_cast<const LibraryClipModel*>(list.model());
    const QPoint onBeta = list.visualRect(model->index(model->rowOf(b.id))).center();
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, onBeta);
    QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, onBeta);
    EXPECT_EQ(win.state().selected(), (std::set<std::int64_t>{a.id, c.id}));

    // The left button still chooses.
    QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, onCollection);
    EXPECT_EQ(win.titleText(), "Recipes");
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

// A collection's name is kept as typed; chosen, a long one or one over several lines leaves
// the window its size and shows on one line, whole in the tooltip.
TEST_F(LibraryWindowTest, ACollectionOfAnyNameLeavesTheWindowItsSize) {
    const std::string longName(10000, 'L');
    finish(controller->createCollection(longName));
    finish(controller->createCollection("line one\nline two"));
    LibraryWindow& win = loadedWindow();
    win.resize(1040, 680);
    QCoreApplication::processEvents();
    ASSERT_EQ(win.state().collections().size(), 2u);
    const auto choose = [&](bool theLongOne) {
        for (const auto& collection : win.state().collections()) {
            if ((collection.name == longName) == theLongOne)
                win.state().setSelection(LibrarySelection::collection(collection.id));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(win.width(), 1040);
        EXPECT_LE(win.minimumSizeHint().width(), 1040);
    };
    choose(true);
    EXPECT_TRUE(win.titleText().endsWith(QChar(0x2026)));
    EXPECT_LT(win.titleText().size(), 200);
    choose(false);
    EXPECT_EQ(win.titleText(), "line one line two");
}

// On a short sidebar scrolled to its top, the collection name field comes into sight whole.
TEST_F(LibraryWindowTest, TheCollectionNameFieldIsScrolledIntoSightOnAShortSidebar) {
    for (const char* name : {"Work", "Home", "Travel", "Recipes", "Music", "Books"}) finish(controller->createCollection(name));
    LibraryWindow& win = loadedWindow();
    LibrarySidebar& sidebar = win.sidebar();
    win.resize(1040, 500);
    QCoreApplication::processEvents();
    ASSERT_GT(sidebar.verticalScrollBar()->maximum(), 0);
    sidebar.verticalScrollBar()->setValue(0);
    QTest::mouseClick(sidebar.newCollectionButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    const QRect field(sidebar.collectionField()->mapTo(sidebar.viewport(), QPoint()), sidebar.collectionField()->size());
    EXPECT_TRUE(sidebar.viewport()->rect().contains(field)) << "the field stands at y " << field.y();
}

TEST_F(LibraryWindowTest, AReloadUpdatesTheSidebarInPlaceAndTypingGoesOnIntoTheCollectionName) {
    storeText("alpha");
    for (const char* name : {"Work", "Home", "Travel", "Recipes", "Music", "Books", "Films", "Games"}) {
        finish(controller->createCollection(name));
    }
    LibraryWindow& win = loadedWindow();
    win.activateWindow();
    LibrarySidebar& sidebar = win.sidebar();
    QListWidgetItem* allClips = sidebar.item(sidebar.rowFor(LibrarySelection::all()));
    const int workRow = sidebar.rowFor(LibrarySelection::collection(win.state().collections()[0].id));
    ASSERT_GE(workRow, 0);
    QListWidgetItem* work = sidebar.item(workRow);
    // A short sidebar, scrolled down a little.
    win.resize(1040, 600);
    QCoreApplication::processEvents();
    ASSERT_GE(sidebar.verticalScrollBar()->maximum(), 2);
    sidebar.verticalScrollBar()->setValue(2);

    QTest::mouseClick(sidebar.newCollectionButton(), Qt::LeftButton);
    QLineEdit* field = sidebar.collectionField();
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
    // Scrolled down far enough to show the field whole.
    const int scrolled = sidebar.verticalScrollBar()->value();
    EXPECT_GE(scrolled, 2);
    QTest::keyClicks(QApplication::focusWidget(), "Rec");
    // A copy lands: the library reloads everything, the Apps section appears and a count changes.
    frontmost.setFrontmost(RunningApplication{{"org.gnome.TextEditor", "Text Editor"}, 10, 1});
    loads->calls.clear();
    storeText("landed while typing");
    ASSERT_TRUE(waitFor([&] { return sidebar.rowFor(LibrarySelection::app("org.gnome.TextEditor")) >= 0; }));
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 2; }));
    // The rest of the typing reaches the same field.
    QTest::keyClicks(QApplication::focusWidget(), "ipes");
    EXPECT_EQ(sidebar.collectionField(), field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), "Recipes");
    EXPECT_EQ(win.state().newCollection(), "Recipes");
    EXPECT_TRUE(win.searchField().text().isEmpty());
    // The rows stayed the same rows, where they were scrolled to.
    EXPECT_EQ(sidebar.item(sidebar.rowFor(LibrarySelection::all())), allClips);
    EXPECT_EQ(sidebar.item(sidebar.rowFor(LibrarySelection::collection(win.state().collections()[0].id))), work);
    EXPECT_EQ(sidebar.verticalScrollBar()->value(), scrolled);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return win.state().collections().size() == 9; }));
}

TEST_F(LibraryWindowTest, AReloadKeepsTheListWhereItWasScrolled) {
    for (int i = 0; i < 40; ++i) storeText("clip " + std::to_string(i));
    LibraryWindow& win = loadedWindow();
    QListView& list = win.listView();
    QScrollBar& bar = *list.verticalScrollBar();
    ASSERT_GT(bar.maximum(), 10);
    // The user scrolled down, away from the selected first clip.
    bar.setValue(10);
    const QPersistentModelIndex shown = list.indexAt(QPoint(20, 20));
    const std::int64_t shownID = shown.data(LibraryClipModel::IdRole).toLongLong();
    // Pinning a clip out of view, then a new copy: each reloads the list.
    finish(controller->setPinned({win.state().clips().back().id}, true));
    ASSERT_TRUE(waitFor([&] { return win.state().clips().front().pinned; }));
    storeText("a new copy");
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == 41; }));
    EXPECT_EQ(bar.value(), 10);
    // The row that was in view is the same row, moved down by the two that went on top.
    ASSERT_TRUE(shown.isValid());
    EXPECT_EQ(shown.data(LibraryClipModel::IdRole).toLongLong(), shownID);
    EXPECT_EQ(win.state().selected().size(), 1u);
}

TEST_F(LibraryWindowTest, TheToolbarsCollectionMenuFilesTheClipsSelectedWhenItOpened) {
    const Clip a = storeText("alpha");
    const Clip b = storeText("beta");
    finish(controller->createCollection("Work"));
    LibraryWindow& win = loadedWindow();
    win.state().setSelected({a.id});
    QMenu* menu = win.collectionAction().menu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    // A reload changes the selection while the menu is open.
    win.state().setSelected({b.id});
    QAction* work = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == "Work") work = action;
    }
    ASSERT_NE(work, nullptr);
    work->trigger();
    ASSERT_TRUE(waitFor([&] { return clipNamed("alpha").collectionID.has_value(); }));
    EXPECT_FALSE(clipNamed("beta").collectionID.has_value());
}

TEST_F(LibraryWindowTest, ADropRowGrowsOnTheSnappySpringContinuesFromWhereItStandsAndNeverScalesUnderReduceMotion) {
    const Clip a = storeText("alpha");
    finish(controller->createCollection("Work"));
    LibraryWindow& win = loadedWindow();
    LibrarySidebar& sidebar = win.sidebar();
    const int pinned = sidebar.rowFor(LibrarySelection::pinned());
    const int work = sidebar.rowFor(LibrarySelection::collection(win.state().collections()[0].id));
    const auto data = refsData({a});
    const auto hover = [&](int row) {
        const QPoint point = sidebar.visualItemRect(sidebar.item(row)).center();
        QDragMoveEvent move(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(sidebar.viewport(), &move);
    };
    QDragEnterEvent enter(sidebar.visualItemRect(sidebar.item(pinned)).center(), Qt::CopyAction, data.get(),
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sidebar.viewport(), &enter);

    // Start: at rest; the drag comes over Pinned and its level rises, not at once.
    EXPECT_EQ(sidebar.dropLevel(pinned), 0);
    hover(pinned);
    EXPECT_LT(sidebar.dropLevel(pinned), 0.5);
    // Middle: somewhere on the way.
    ASSERT_TRUE(waitFor([&] { return sidebar.dropLevel(pinned) > 0.3; }));
    // Interrupted: the drag moves on to Work; Pinned falls back from where it stood.
    const qreal reached = sidebar.dropLevel(pinned);
    hover(work);
    EXPECT_NEAR(sidebar.dropLevel(pinned), reached, 0.15);
    EXPECT_GT(sidebar.dropLevel(pinned), 0);
    // End: Work targeted, Pinned at rest.
    ASSERT_TRUE(waitFor([&] { return sidebar.dropLevel(pinned) == 0 && std::abs(sidebar.dropLevel(work) - 1) < 1e-6; }));

    // Reduce Motion: the level changes at once (and the look never scales).
    accessibility.setReduceMotion(true);
    hover(pinned);
    EXPECT_EQ(sidebar.dropLevel(pinned), 1);
    EXPECT_EQ(sidebar.dropLevel(work), 0);
    EXPECT_EQ(LibraryPresenter::dropTargetLook(sidebar.dropLevel(pinned), true).symbolScale, 1);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(sidebar.viewport(), &leave);
    EXPECT_EQ(sidebar.dropLevel(pinned), 0);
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
    ASSERT_EQ(states.size(), 9);
    states << "locked";
    for (const QString& state : states) {
        if (state == "locked") controller->lock();
        auto render = renderLibrary(services(), state == "locked" ? QStringLiteral("list") : state);
        ASSERT_TRUE(test::settle(render)) << state.toStdString();
        const QImage image = render.result();
        if (state == "delete-sheet") {
            // The sheet alone: as wide as its whole question, well inside the window.
            EXPECT_FALSE(image.isNull());
            EXPECT_LT(image.width(), 1040);
        } else {
            EXPECT_EQ(image.size(), QSize(1040, 680)) << state.toStdString();
        }
        EXPECT_TRUE(image.save(folder + QStringLiteral("/library-") + state + QStringLiteral(".png")));
    }
    EXPECT_TRUE(test::settle(renderLibrary(services(), QStringLiteral("no such state"))));
}

}  // namespace
}  // namespace tovra
