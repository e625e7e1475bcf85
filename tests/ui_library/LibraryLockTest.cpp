// A lock clears what the surfaces show of the vault; the unlock brings all of it back as it
// was: a thumbnail that keeps its clip (a reused popover row) loads its picture again, the
// inspector loads the same clip afresh, and the library keeps the selected clip and the place
// the list was scrolled to. One table over the kinds that load something different.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QListView>
#include <QScrollBar>

#include <functional>

#include "tests/ui_library/LibraryFixture.h"
#include "ui/clip/ClipInspector.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/library/LibraryClipModel.h"

namespace tovra {
namespace {

using test::waitFor;

class LibraryLockTest : public test::LibraryTest {
protected:
    Clip storePicture() {
        QImage red(48, 48, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(red.save(&buffer, "PNG"));
        return storeItems({test::itemOf("public.png", std::string_view(png.constData(), std::size_t(png.size())))});
    }
    // Answers every read held but the clips' (the sidebar's lists), until none comes for a while.
    void answerAllButClipReads() {
        for (int quiet = 0; quiet < 5;) {
            QTest::qWait(10);
            bool released = false;
            for (std::size_t i = 0; i < loads->pending.size(); ++i) {
                if (loads->pending[i] && loads->pendingCalls[i] != "clips:") {
                    loads->release(i);
                    released = true;
                }
            }
            quiet = released ? 0 : quiet + 1;
        }
    }
};

TEST_F(LibraryLockTest, AnUnlockBringsBackThumbnailsInspectorSelectionAndScroll) {
    const std::string longText = "Minutes of the meeting. " + std::string(600, 'x') + " The end.";
    struct Case {
        const char* name;
        Clip clip;
        // What the thumbnail and the inspector hold once they have loaded this clip.
        std::function<bool(const ThumbnailLoader&)> thumbnailLoaded;
        std::function<bool(const ClipInspector&)> inspectorLoaded;
    };
    const auto nothingToLoad = [](const ThumbnailLoader&) { return true; };
    std::vector<Case> cases{
        {"text", storeText(longText), nothingToLoad,
         [&](const ClipInspector& inspector) { return inspector.text().toStdString() == longText; }},
        {"image", storePicture(), [](const ThumbnailLoader& loader) { return loader.image().has_value(); },
         [](const ClipInspector& inspector) { return inspector.image().has_value(); }},
        {"colour", storeText("#D9F69D"), [](const ThumbnailLoader& loader) { return loader.swatch().has_value(); },
         [](const ClipInspector& inspector) { return inspector.color().has_value(); }},
        {"link", storeText("https://example.com/a/page"), nothingToLoad,
         [](const ClipInspector& inspector) { return inspector.text() == "https://example.com/a/page"; }},
    };
    ASSERT_EQ(cases[1].clip.kind, ClipKind::image);
    ASSERT_EQ(cases[2].clip.kind, ClipKind::color);
    ASSERT_EQ(cases[3].clip.kind, ClipKind::link);
    // Newer clips above them: the list is scrolled down to reach them.
    for (int i = 0; i < 40; ++i) storeText("note " + std::to_string(i));

    LibraryWindow& win = makeWindow();
    finish(win.state().reloadAll());
    QListView& list = win.listView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipThumbnail thumbnail(clipViews->context(), c.clip, 36);
        win.state().setSelected({c.clip.id});
        const auto& model = static_cast<const LibraryClipModel&>(*list.model());
        list.scrollTo(model.index(model.rowOf(c.clip.id)), QAbstractItemView::PositionAtCenter);
        const int scrolled = list.verticalScrollBar()->value();
        ASSERT_GT(scrolled, 0);
        ASSERT_TRUE(waitFor([&] { return c.thumbnailLoaded(thumbnail.loader()) && c.inspectorLoaded(win.inspector()); }));

        controller->lock();
        QTest::qWait(50);  // locked for a while
        EXPECT_FALSE(win.inspector().image() || win.inspector().color());
        EXPECT_FALSE(thumbnail.loader().image() || thumbnail.loader().swatch());
        unlock(*controller);
        // The popover's rows are told their clips again; a row may well get the same one.
        thumbnail.setClip(c.clip);
        ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == cases.size() + 40; }));
        EXPECT_EQ(win.state().selected(), std::set<std::int64_t>{c.clip.id});
        EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
        ASSERT_TRUE(win.inspector().clip().has_value());
        EXPECT_EQ(win.inspector().clip()->id, c.clip.id);
        EXPECT_TRUE(waitFor([&] { return c.inspectorLoaded(win.inspector()); })) << "the inspector stayed empty";
        EXPECT_TRUE(waitFor([&] { return c.thumbnailLoaded(thumbnail.loader()); })) << "the thumbnail stayed blank";
    }
}

// More clips than the first screen holds: the unlock's list arrives in two steps, its first
// screen and then the whole list; the row the user had at the top shows on the first screen
// and is at the top again once the whole list is there.
TEST_F(LibraryLockTest, AnUnlockKeepsTheUsersPlaceInALongList) {
    std::vector<Clip> notes;
    for (int i = 0; i < int(LibraryState::firstScreenClips) + 60; ++i) notes.push_back(storeText("note " + std::to_string(i)));
    LibraryWindow& win = makeWindow();
    finish(win.state().reloadAll());
    QListView& list = win.listView();
    const auto& model = static_cast<const LibraryClipModel&>(*list.model());
    // Newest first: note 64 is listed on the first screen's last rows, note 20 below them.
    const QModelIndex place = model.index(model.rowOf(notes[64].id));
    ASSERT_LT(place.row(), int(LibraryState::firstScreenClips));
    ASSERT_GT(place.row(), int(LibraryState::firstScreenClips) - 10);
    list.scrollTo(place, QAbstractItemView::PositionAtTop);
    win.state().setSelected({notes[64].id});
    const auto topRow = [&] { return list.indexAt(QPoint(list.viewport()->width() / 2, 1)).row(); };
    const int top = topRow();
    ASSERT_EQ(top, place.row());

    controller->lock();
    loads->holding = true;
    unlock(*controller);
    answerAllButClipReads();
    ASSERT_FALSE(loads->heads.empty());
    QFuture<std::vector<Clip>> listed = controller->libraryClips(ClipFilters::none, {});
    ASSERT_TRUE(test::settle(listed));
    std::vector<Clip> first = listed.result();
    first.resize(LibraryState::firstScreenClips);
    loads->heads.back().deliver(first);
    QTest::qWait(20);
    // Too short to start at that row: it is in view at least.
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(model.index(place.row())))) << "after the first screen";
    loads->holding = false;
    loads->releaseAll();
    ASSERT_TRUE(waitFor([&] { return win.state().clips().size() == notes.size(); }));
    QTest::qWait(20);
    EXPECT_EQ(topRow(), top) << "after the whole list";
    EXPECT_EQ(win.state().selected(), std::set<std::int64_t>{notes[64].id});
}

// The unlock's list arrives in two steps, its first screen and then the whole list: a
// selection before the lock is selected whole once the whole list is there, whether the first
// screen showed none of it (it is not replaced by the first clip meanwhile) or part of it; a
// choice the user made in between wins.
TEST_F(LibraryLockTest, TheSelectionBeforeALockComesBackWholeOnceTheWholeListIsThere) {
    for (const char* text : {"oldest", "middle", "newest"}) storeText(text);
    const std::vector<Clip> all = controller->recentClips();  // newest first
    struct Case {
        const char* name;
        std::set<std::int64_t> before;
        std::vector<Clip> firstScreen;
        std::set<std::int64_t> onTheFirstScreen;
        std::optional<std::int64_t> chosenMeanwhile;
        std::set<std::int64_t> after;
    };
    const std::set<std::int64_t> everything{all[0].id, all[1].id, all[2].id};
    for (const Case& c : {
             Case{"none of it on the first screen", {all[1].id, all[2].id}, {all[0]}, {}, {}, {all[1].id, all[2].id}},
             Case{"part of it on the first screen", everything, {all[0]}, {all[0].id}, {}, everything},
             Case{"the user chose meanwhile", everything, {all[0], all[1]}, {all[0].id, all[1].id}, all[1].id, {all[1].id}},
         }) {
        SCOPED_TRACE(c.name);
        LibraryState& library = makeState();
        finish(library.reloadAll());
        library.setSelected(c.before);
        controller->lock();
        loads->holding = true;
        unlock(*controller);
        // The clips' reads wait, the newest with its first screen.
        answerAllButClipReads();
        ASSERT_FALSE(loads->heads.empty());
        loads->heads.back().deliver(c.firstScreen);
        EXPECT_EQ(idsOf(library.clips()), idsOf(c.firstScreen));
        EXPECT_EQ(library.selected(), c.onTheFirstScreen);
        if (c.chosenMeanwhile) {
            library.setSelected({*c.chosenMeanwhile});
        } else {
            // A second lock and unlock before the whole list came keep all of it too.
            controller->lock();
            unlock(*controller);
            answerAllButClipReads();
            loads->heads.back().deliver(c.firstScreen);
            EXPECT_EQ(library.selected(), c.onTheFirstScreen) << "after the second unlock";
        }
        loads->holding = false;
        loads->releaseAll();
        ASSERT_TRUE(waitFor([&] { return library.clips().size() == 3; }));
        EXPECT_EQ(library.selected(), c.after);
    }
}

// Pin keeps the clips it pinned selected, now listed first.
TEST_F(LibraryLockTest, BulkPinKeepsTheWholeSelection) {
    for (const char* text : {"one", "two", "three", "four"}) storeText(text);
    const std::vector<Clip> all = controller->recentClips();
    LibraryState& library = makeState();
    finish(library.reloadAll());
    const std::set<std::int64_t> chosen{all[1].id, all[3].id};
    library.setSelected(chosen);
    finish(library.pinSelected());
    ASSERT_TRUE(waitFor([&] { return library.clips().size() == 4 && library.clips()[0].pinned; }));
    EXPECT_TRUE(library.clips()[1].pinned);
    EXPECT_EQ(library.selected(), chosen);
}

}  // namespace
}  // namespace tovra
