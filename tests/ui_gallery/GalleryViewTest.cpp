#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>

#include "controller/ClipRef.h"
#include "tests/ui_gallery/GalleryViewFixture.h"
#include "ui/chrome/LockedView.h"
#include "ui/clip/CardPictures.h"
#include "ui/gallery/PaletteStrip.h"
#include "ui/gallery/WidgetsBento.h"

namespace tovra::test {
namespace {

using GalleryViewTest = GalleryViewFixture;

TEST_F(GalleryViewTest, OpensOnAllWithTheSearchFocusedAndTheStripFilled) {
    open();
    EXPECT_EQ(view->currentContent(), &view->strip());
    EXPECT_EQ(view->strip().clips().size(), controller->recentClips().size());
    EXPECT_TRUE(view->searchField().hasFocus());
    EXPECT_EQ(view->searchField().placeholderText(), QStringLiteral("Search\u2026"));
    EXPECT_FALSE(view->clearButton().isVisible());
    EXPECT_FALSE(view->stackTray().isVisible());
    ASSERT_NE(pill(QStringLiteral("History")), nullptr);
    EXPECT_EQ(pill(QStringLiteral("History"))->pill().count, qint64(controller->recentClips().size()));
    EXPECT_TRUE(pill(QStringLiteral("History"))->pill().isOn);
    EXPECT_EQ(view->favoritesButton().toolTip(), QStringLiteral("Favorites only"));
    EXPECT_EQ(view->captureButton().toolTip(), QStringLiteral("Capture screenshot"));
    EXPECT_EQ(view->closeButton().toolTip(), QStringLiteral("Close"));
}

// A copy landing in the open gallery is one card more, put in at its place: the other cards
// keep their rows (the card under the pointer stays the hovered one), as they do when a card
// leaves; the strip is not rebuilt.
TEST_F(GalleryViewTest, ACopyIsOneCardMoreAndTheOthersKeepTheirRows) {
    open();
    GalleryStrip& strip = view->strip();
    const QPersistentModelIndex hovered(strip.indexAt(strip.cardRect(0).center()));
    ASSERT_TRUE(hovered.isValid());
    const qint64 hoveredID = strip.clips().front().id;
    const std::size_t before = strip.clips().size();
    QSignalSpy resets(strip.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(strip.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(strip.model(), &QAbstractItemModel::rowsRemoved);

    copyText("a copy landing");
    ASSERT_TRUE(waitFor([&] { return strip.clips().size() == before + 1; }));
    EXPECT_EQ(strip.clips().front().preview, "a copy landing");
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 0);
    EXPECT_EQ(hovered.row(), 1);
    EXPECT_EQ(strip.clips().at(std::size_t(hovered.row())).id, hoveredID);

    const Clip gone = strip.clips().at(2);
    controller->deleteClip(gone);
    ASSERT_TRUE(waitFor([&] { return strip.clips().size() == before; }));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(hovered.row(), 1);
    EXPECT_EQ(resets.count(), 0);
}

// A full list of the library's 5,000 clips (the newest pinned, a colour; the oldest the only
// picture), and the gallery opened over it.
class FullStripTest : public GalleryViewFixture {
protected:
    void openOverFullList() {
        for (std::int64_t id = 9'000'000; listed.size() < ClipboardController::libraryLimit; --id) {
            Clip c;
            c.id = id;
            c.preview = "listed " + std::to_string(id);
            listed.push_back(c);
        }
        listed.front().pinned = true;
        listed.front().kind = ClipKind::color;
        listed.back().kind = ClipKind::image;
        GalleryServices withLoads = services();
        GalleryLoads loads;
        loads.clips = [this](const std::string&) { return QtFuture::makeReadyFuture(listed); };
        loads.collections = [] { return QtFuture::makeReadyFuture(std::vector<Collection>{}); };
        withLoads.loads = loads;
        view = std::make_unique<GalleryView>(withLoads, QSize(940, 348), [] {});
        view->show();
        ASSERT_TRUE(waitFor([&] { return view->strip().clips().size() == listed.size(); }));
    }

    std::vector<Clip> listed;
};

// Copies into a full strip go in row by row, the cut card out, and the strip keeps showing
// the loaded list (or its filter), also after a pin read the list again. The pills follow the
// clips that came and went. Only the first cards are rows, so a copy moves those alone.
TEST_F(FullStripTest, CopiesIntoAFullStripLeaveItShowingTheLoadedList) {
    ASSERT_NO_FATAL_FAILURE(openOverFullList());
    GalleryStrip& strip = view->strip();
    GalleryState& state = view->state();
    const int cards = strip.model()->rowCount();
    ASSERT_LT(std::size_t(cards), listed.size());
    ASSERT_EQ(std::size_t(cards), strip.cards());
    QSignalSpy resets(strip.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(strip.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(strip.model(), &QAbstractItemModel::rowsRemoved);

    copyText("a copy landing");
    ASSERT_TRUE(waitFor([&] { return state.allClips().at(1).preview == "a copy landing"; }));
    EXPECT_EQ(test::listOf(strip.clips()), test::listOf(state.allClips()));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), cards - 1) << "the last card goes, not the list's last clip";
    EXPECT_EQ(strip.model()->rowCount(), cards);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(pill(QStringLiteral("Images")), nullptr) << "its only clip was cut";
    ASSERT_NE(pill(QStringLiteral("Text")), nullptr);
    EXPECT_EQ(pill(QStringLiteral("Text"))->pill().count, qint64(listed.size()) - 1);
    EXPECT_EQ(pill(QStringLiteral("History"))->pill().count, qint64(listed.size()));

    state.select(GallerySelection::category(SmartCategory::colors));
    copyText("#123456");
    ASSERT_TRUE(waitFor([&] { return state.allClips().at(1).preview == "#123456"; }));
    EXPECT_EQ(test::listOf(strip.clips()), state.shown());
    EXPECT_EQ(strip.clips().size(), 2u);
    state.select(GallerySelection::all());
    EXPECT_EQ(test::listOf(strip.clips()), test::listOf(state.allClips()));
    EXPECT_EQ(resets.count(), 0);

    // A pin reads the list again: a card moves up among the pinned ones.
    listed = test::listOf(state.allClips());
    listed.at(3).pinned = true;
    std::rotate(listed.begin() + 1, listed.begin() + 3, listed.begin() + 4);
    ASSERT_TRUE(test::settle(state.reload()));
    EXPECT_EQ(test::listOf(strip.clips()), test::listOf(state.allClips()));
    EXPECT_TRUE(strip.clips().at(1).pinned);
    copyText("after the pin");
    ASSERT_TRUE(waitFor([&] { return state.allClips().at(2).preview == "after the pin"; }));
    EXPECT_EQ(test::listOf(strip.clips()), test::listOf(state.allClips()));
    for (int row = 0; row < strip.model()->rowCount(); ++row)
        EXPECT_EQ(strip.model()->index(row, 0).data(Qt::AccessibleTextRole).toString().toStdString(),
                  strip.clips().at(std::size_t(row)).preview);
}

// Scrolling towards the last card brings the cards after it in before they come into sight,
// as far as the list's last clip; a copy then still shows in the first card's place.
TEST_F(FullStripTest, ScrollingOnShowsEveryCardToTheListsLast) {
    ASSERT_NO_FATAL_FAILURE(openOverFullList());
    GalleryStrip& strip = view->strip();
    QScrollBar& bar = *strip.horizontalScrollBar();
    const auto rightEdgeRow = [&] {
        return strip.indexAt(QPoint(strip.viewport()->width() - 30, strip.viewport()->height() / 2)).row();
    };
    while (strip.cards() < listed.size()) {
        const std::size_t cards = strip.cards();
        bar.setValue(bar.maximum());
        ASSERT_TRUE(waitFor([&] { return strip.cards() > cards && bar.maximum() > bar.value(); }))
            << "stuck at " << cards << " cards";
        // The strip reaches past the right edge by a screenful at least.
        EXPECT_GE(std::size_t(rightEdgeRow()) + 3, cards) << bar.value();
        EXPECT_GE(bar.maximum() - bar.value(), strip.viewport()->width());
    }
    bar.setValue(bar.maximum());
    ASSERT_TRUE(waitFor([&] { return rightEdgeRow() == int(listed.size()) - 1; }));
    EXPECT_EQ(strip.model()->index(rightEdgeRow(), 0).data(Qt::AccessibleTextRole).toString().toStdString(),
              listed.back().preview);

    const qint64 last = listed.back().id;
    copyText("a copy landing");
    ASSERT_TRUE(waitFor([&] { return strip.clips().at(1).preview == "a copy landing"; }));
    EXPECT_EQ(strip.model()->rowCount(), int(listed.size()));
    EXPECT_NE(strip.clips().back().id, last) << "the list's last clip was cut";
    EXPECT_EQ(strip.model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("a copy landing"));
}

// The cards at rest are copied from pictures made once, and those pictures follow their clips:
// after a copy moved them and after a pin changed one, the strip looks as it does with every
// picture made afresh. A lock drops them.
TEST_F(GalleryViewTest, CardPicturesShowTheClipsAsTheyAreNow) {
    open();
    GalleryStrip& strip = view->strip();
    const auto drawn = [&] { return strip.viewport()->grab().toImage(); };
    const auto afresh = [&] {
        strip.cardPictures().forgetAll();
        return drawn();
    };
    const QImage opened = drawn();
    EXPECT_GT(strip.cardPictures().count(), 0);
    EXPECT_EQ(opened, afresh());

    copyText("a copy landing");
    ASSERT_TRUE(waitFor([&] { return strip.clips().front().preview == "a copy landing"; }));
    const QImage copied = drawn();
    EXPECT_NE(copied, opened);
    EXPECT_EQ(copied, afresh());

    // The first card stays first once pinned: its row changes in place.
    controller->togglePin(strip.clips().front());
    ASSERT_TRUE(waitFor([&] { return strip.clips().front().pinned; }));
    EXPECT_EQ(strip.clips().front().preview, "a copy landing");
    const QImage pinned = drawn();
    EXPECT_NE(pinned, copied);
    EXPECT_EQ(pinned, afresh());

    controller->lock();
    ASSERT_TRUE(waitFor([&] { return !controller->isUnlocked(); }));
    EXPECT_EQ(strip.cardPictures().count(), 0);
}

// Opened while the vault is locked, the gallery says so in the popover's words instead of
// "copy something"; its Unlock brings the strip back.
TEST_F(GalleryViewTest, OpenedLockedSaysSoAndItsUnlockBringsTheStrip) {
    controller->lock();
    view = std::make_unique<GalleryView>(services(), QSize(940, 348), [] {});
    view->show();
    QApplication::sendPostedEvents();
    ASSERT_EQ(view->currentContent(), &view->lockedView());
    EXPECT_EQ(view->lockedView().titleLabel()->text(), QStringLiteral("Vault locked"));
    EXPECT_EQ(view->lockedView().explanationLabel()->text(), QStringLiteral("Unlock to see your encrypted history."));
    EXPECT_TRUE(view->lockedView().unlockButton()->isVisible());

    QTest::mouseClick(view->lockedView().unlockButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        return controller->isUnlocked() && view->currentContent() == &view->strip() && !view->strip().clips().empty();
    }));
}

// The empty state's hints name the launcher's and the gallery's shortcuts as bound now and
// follow a change at once; a shortcut without a binding has no hint.
TEST_F(GalleryViewTest, TheKeyHintsNameTheShortcutsAsBoundNow) {
    open();
    EXPECT_EQ(view->emptyState().hints(), galleryKeyHints(QStringLiteral("Shift+Super+V"), QStringLiteral("Alt+Super+V")));
    h.settings.setShortcutBinding(QStringLiteral("quickPaste"), QStringLiteral("Ctrl+Alt+V"));
    h.settings.setShortcutBinding(QStringLiteral("toggleShelf"), QString());
    EXPECT_EQ(view->emptyState().hints(),
              (std::vector<GalleryKeyHint>{{QStringLiteral("Ctrl+Alt+V"), QStringLiteral("Launcher")},
                                           {QStringLiteral("Ctrl+F"), QStringLiteral("Search")}}));
}

TEST_F(GalleryViewTest, ACardClickClosesFirstThenPastesThatClip) {
    h.keyboard.setTrusted(true);
    open();
    const Clip first = view->strip().clips().front();
    const int writesBefore = int(h.pasteboard.writes().size());
    QTest::mouseClick(view->strip().viewport(), Qt::LeftButton, {}, view->strip().cardRect(0).center());
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0], writesBefore) << "the gallery closes before anything is written";
    ASSERT_TRUE(driveUntil([&] { return h.keyboard.pastesPosted() == 1; }));
    EXPECT_EQ(lastPastedText(), first.preview);
}

TEST_F(GalleryViewTest, SearchAndPillsNarrowTheStripAndTheHeadlineFollows) {
    open();
    // Typing reloads with the text; the clear button appears with it.
    QTest::keyClicks(&view->searchField(), "article");
    ASSERT_TRUE(waitFor([&] { return view->state().allClips().size() == 1; }));
    EXPECT_TRUE(view->clearButton().isVisible());
    EXPECT_EQ(pill(QStringLiteral("History"))->pill().count, 1);
    EXPECT_NE(pill(QStringLiteral("Links")), nullptr);
    EXPECT_EQ(pill(QStringLiteral("Colors")), nullptr) << "a category without loaded clips has no pill";

    QTest::keyClicks(&view->searchField(), " zebra");
    ASSERT_TRUE(waitFor([&] { return view->state().allClips().empty(); }));
    EXPECT_EQ(view->currentContent(), &view->emptyState());
    EXPECT_EQ(view->emptyState().title(), QStringLiteral("No matches for \u201Carticle zebra\u201D"));

    QTest::mouseClick(&static_cast<QAbstractButton&>(view->clearButton()), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return view->state().allClips().size() == controller->recentClips().size(); }));
    QTest::mouseClick(pill(QStringLiteral("Colors")), Qt::LeftButton);
    EXPECT_EQ(view->state().selection(), GallerySelection::category(SmartCategory::colors));
    ASSERT_EQ(view->strip().clips().size(), 1u);
    EXPECT_EQ(view->strip().clips()[0].kind, ClipKind::color);

    // The star: nothing pinned, so the favourites headline; the counts stay.
    QTest::mouseClick(&view->favoritesButton(), Qt::LeftButton);
    EXPECT_TRUE(view->favoritesButton().isChecked());
    EXPECT_EQ(view->currentContent(), &view->emptyState());
    EXPECT_EQ(view->emptyState().title(), QStringLiteral("No favorites yet \u2014 tap the star on a card"));
    EXPECT_EQ(pill(QStringLiteral("Colors"))->pill().count, 1);
}

TEST_F(GalleryViewTest, CtrlFFocusesTheSearchAndEscapeCloses) {
    open();
    view->pillsRow().newCollectionButton().click();
    ASSERT_TRUE(view->pillsRow().nameField().isVisible());
    ASSERT_TRUE(waitFor([&] { return view->pillsRow().nameField().hasFocus(); }));
    // In the name field Escape ends the entry only.
    QTest::keyClick(&view->pillsRow().nameField(), Qt::Key_Escape);
    EXPECT_FALSE(view->pillsRow().nameField().isVisible());
    EXPECT_TRUE(closes.empty());

    view->strip().setFocus();
    QTest::keyClick(&view->strip(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(view->searchField().hasFocus());
    QTest::keyClick(&view->searchField(), Qt::Key_Escape);
    EXPECT_EQ(closes.size(), 1u);
}

TEST_F(GalleryViewTest, NewCollectionNamesAreTrimmedAndDropsFileOnlyLoadedClips) {
    open();
    view->pillsRow().newCollectionButton().click();
    // Tabs arrive pasted (the Tab key moves the focus).
    view->pillsRow().nameField().insert(QStringLiteral(" \tWork\t "));
    QTest::keyClick(&view->pillsRow().nameField(), Qt::Key_Return);
    EXPECT_FALSE(view->state().addingCollection());
    ASSERT_TRUE(waitFor([&] { return pill(QStringLiteral("Work")) != nullptr; }));
    EXPECT_EQ(pill(QStringLiteral("Work"))->pill().count, 0);
    EXPECT_FALSE(view->pillsRow().nameField().isVisible());

    // Two loaded clips and one that no longer exists, dropped as the library drags them.
    const std::deque<Clip>& loaded = view->state().allClips();
    QMimeData data;
    data.setData(ClipRef::mimeType, ClipRef{loaded[0].id}.encode() + '\n' + ClipRef{987654}.encode() + '\n' +
                                        ClipRef{loaded[1].id}.encode());
    GalleryPillButton* work = pill(QStringLiteral("Work"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(work, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    const std::size_t toasts = h.toasts.shown.size();
    QApplication::sendEvent(work, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(waitFor([&] { return h.toasts.shown.size() > toasts; }));
    EXPECT_EQ(h.toasts.shown.back().message, QStringLiteral("Filed 2 clips"));
    ASSERT_TRUE(waitFor([&] { return pill(QStringLiteral("Work")) && pill(QStringLiteral("Work"))->pill().count == 2; }));

    // A foreign drop is refused whole.
    QMimeData foreign;
    foreign.setData(ClipRef::mimeType, "{\"id\": \"7\"}");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(pill(QStringLiteral("Work")), &refused);
    EXPECT_FALSE(refused.isAccepted());

    // Deleting the selected collection: the selection stays, nothing is highlighted.
    QTest::mouseClick(pill(QStringLiteral("Work")), Qt::LeftButton);
    const qint64 id = *view->state().selection().collectionID();
    QSignalSpy deleted(&view->pillsRow(), &GalleryPillsRow::collectionDeleteRequested);
    emit pill(QStringLiteral("Work"))->deleteRequested();
    ASSERT_EQ(deleted.size(), 1);
    ASSERT_TRUE(waitFor([&] { return pill(QStringLiteral("Work")) == nullptr; }));
    EXPECT_EQ(view->state().selection(), GallerySelection::collection(id));
    EXPECT_EQ(view->currentContent(), &view->emptyState());
    EXPECT_EQ(view->emptyState().title(), QStringLiteral("Nothing here yet"));
    for (GalleryPillButton* button : view->pillsRow().pillButtons()) EXPECT_FALSE(button->pill().isOn);
}

TEST_F(GalleryViewTest, TheStackTrayKeepsOneChipPerClipInOrderAndPasteAllNeedsPermission) {
    open();
    const std::vector<Clip> clips = test::listOf(view->strip().clips());
    const auto chipIDs = [&] {
        std::vector<qint64> ids;
        for (GalleryStackChip* chip : view->stackTray().chips()) ids.push_back(chip->clip().id);
        return ids;
    };
    // The card menu's "Add to paste stack" runs the state's addToStack.
    for (int i : {2, 0, 2, 1, 0}) view->state().addToStack(clips[std::size_t(i)]);
    EXPECT_TRUE(view->stackTray().isVisible());
    EXPECT_EQ(chipIDs(), (std::vector<qint64>{clips[2].id, clips[0].id, clips[1].id}));
    view->stackTray().chips()[1]->removeButton().click();
    EXPECT_EQ(chipIDs(), (std::vector<qint64>{clips[2].id, clips[1].id}));

    // Refused (no permission): the stack and the gallery stay; the controller says why.
    h.keyboard.setTrusted(false);
    view->stackTray().pasteAllButton().click();
    EXPECT_TRUE(closes.empty());
    EXPECT_EQ(chipIDs(), (std::vector<qint64>{clips[2].id, clips[1].id}));
    EXPECT_EQ(h.toasts.shown.back().message, QStringLiteral("Enable Accessibility to paste stacks"));

    // Allowed: emptied, closed, then pasted.
    h.keyboard.setTrusted(true);
    const int writes = int(h.pasteboard.writes().size());
    view->stackTray().pasteAllButton().click();
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0], writes);
    EXPECT_TRUE(view->state().stack().empty());
    EXPECT_FALSE(view->stackTray().isVisible());
    ASSERT_TRUE(driveUntil([&] { return h.keyboard.pastesPosted() == 2; }));

    // "Clear" empties without closing.
    view->state().addToStack(clips[0]);
    view->stackTray().clearButton().click();
    EXPECT_TRUE(view->state().stack().empty());
    EXPECT_EQ(closes.size(), 1u);
}

// A stacked clip deleted anywhere (its card, the library's bulk delete, the launcher) leaves
// the stack with its chip, so "Paste All" pastes exactly the chips the user sees.
TEST_F(GalleryViewTest, AStackedClipDeletedElsewhereLeavesWithItsChip) {
    const struct {
        const char* name;
        std::function<void(ClipboardController&, const Clip&)> remove;
    } ways[] = {
        {"one clip", [](ClipboardController& c, const Clip& clip) { c.deleteClip(clip); }},
        {"a bulk delete", [](ClipboardController& c, const Clip& clip) { c.deleteClips({clip.id, 999999}); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        closes.clear();
        open();
        std::vector<Clip> clips = test::listOf(view->strip().clips());
        // Outside the search too: the stack holds what it was given.
        QTest::keyClicks(&view->searchField(), "article");
        ASSERT_TRUE(waitFor([&] { return view->state().allClips().size() == 1; }));
        const auto gone = std::find_if(clips.begin(), clips.end(), [&](const Clip& c) {
            return c.id != view->state().allClips()[0].id && !c.containedSecret;
        });
        ASSERT_NE(gone, clips.end());
        const Clip kept = view->state().allClips()[0];
        view->state().addToStack(*gone);
        view->state().addToStack(kept);
        ASSERT_EQ(view->stackTray().chips().size(), 2u);

        way.remove(*controller, *gone);
        ASSERT_TRUE(waitFor([&] { return view->stackTray().chips().size() == 1; }));
        EXPECT_EQ(view->stackTray().chips()[0]->clip().id, kept.id);
        EXPECT_EQ(view->state().stack().size(), 1u);

        h.keyboard.setTrusted(true);
        const auto pastes = h.keyboard.pastesPosted();
        h.toasts.shown.clear();
        view->stackTray().pasteAllButton().click();
        ASSERT_TRUE(driveUntil([&] {
            return !h.toasts.shown.empty() && h.toasts.shown.back().message == QStringLiteral("Pasted 1 clips");
        }));
        EXPECT_EQ(h.keyboard.pastesPosted(), pastes + 1);
        view.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(GalleryViewTest, TheWidgetsSlotShowsAFrameOrThePageBuiltFromTheGalleryInputs) {
    open();
    view->state().select(GallerySelection::widgets());
    EXPECT_EQ(view->currentContent(), &view->widgetsSlot());
    EXPECT_EQ(view->widgetsPage(), nullptr);
    view.reset();

    std::vector<std::size_t> built;
    std::function<void(SmartCategory)> pick;
    widgetsPage = [&](const GalleryWidgetsInputs& inputs, QWidget* parent) {
        built.push_back(inputs.allClips.size());
        pick = inputs.onSelectCategory;
        return new QWidget(parent);
    };
    open();
    EXPECT_TRUE(built.empty()) << "nothing is built before the Widgets pill";
    QTest::mouseClick(pill(QStringLiteral("Widgets")), Qt::LeftButton);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0], controller->recentClips().size());
    ASSERT_NE(view->widgetsPage(), nullptr);
    EXPECT_TRUE(pill(QStringLiteral("Widgets"))->pill().isOn);
    EXPECT_TRUE(pill(QStringLiteral("Widgets"))->pill().gradient);

    pick(SmartCategory::links);
    EXPECT_EQ(view->state().selection(), GallerySelection::category(SmartCategory::links));
    EXPECT_EQ(view->currentContent(), &view->strip());
    EXPECT_EQ(view->widgetsPage(), nullptr) << "the dashboard starts afresh next time";
}

TEST_F(GalleryViewTest, TheDashboardTakesAReloadInPlaceInsteadOfBeingRebuilt) {
    int built = 0;
    widgetsPage = [&, bentoPage = widgetsBentoPage(context)](const GalleryWidgetsInputs& inputs, QWidget* parent) {
        ++built;
        return bentoPage(inputs, parent);
    };
    open();
    QTest::mouseClick(pill(QStringLiteral("Widgets")), Qt::LeftButton);
    auto* bento = qobject_cast<WidgetsBento*>(view->widgetsPage());
    ASSERT_NE(bento, nullptr);
    EXPECT_EQ(bento->presenter().listed(), controller->recentClips().size());

    QTest::keyClicks(&view->searchField(), "article");
    ASSERT_TRUE(waitFor([&] { return view->state().allClips().size() == 1; }));
    EXPECT_EQ(view->widgetsPage(), bento) << "the same dashboard, so its reveal does not replay";
    EXPECT_EQ(built, 1);
    EXPECT_EQ(bento->presenter().listed(), 1u);
    ASSERT_EQ(bento->presenter().typeTiles().size(), 1u);
    EXPECT_EQ(bento->presenter().typeTiles()[0].preview, view->state().allClips()[0].preview);

    // Copies go into the dashboard as they go into the list: a colour takes the first chip, and
    // the tiles count as the whole list would.
    QTest::mouseClick(&view->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return view->state().allClips().size() == controller->recentClips().size(); }));
    const std::uint64_t palette = bento->presenter().paletteRevision();
    copyText("#3366ff");
    ASSERT_TRUE(waitFor([&] { return bento->presenter().listed() == view->state().allClips().size() &&
                                     view->state().allClips().front().preview == "#3366ff"; }));
    copyText("a text after it");
    ASSERT_TRUE(waitFor([&] { return view->state().allClips().front().preview == "a text after it"; }));
    const BentoListSummary whole = BentoListSummary::of(view->state().allClips());
    EXPECT_EQ(bento->presenter().listed(), whole.listed);
    EXPECT_EQ(bento->presenter().typeTiles(), whole.tiles);
    EXPECT_EQ(bento->presenter().palette(), whole.colors);
    ASSERT_FALSE(whole.colors.empty());
    EXPECT_EQ(whole.colors.front().preview, "#3366ff");
    EXPECT_EQ(bento->presenter().paletteRevision(), palette + 1) << "the text left the chips be";
    EXPECT_EQ(bento->palette().clips(), whole.colors);
    EXPECT_EQ(built, 1);
}

TEST_F(GalleryViewTest, CardsEnterOneAfterAnotherAndNotAtAllUnderReduceMotion) {
    namespace L = GalleryStripLayout;
    // 12 cards: 0, 0.03, …, 0.21 s for the first eight, 0.24 s from the ninth on.
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(L::entryDelay(i), std::min(i, 8) * 0.03) << i;
    EXPECT_EQ(L::entryPose(3, 0.0, false), (L::EntryPose{0, 20}));
    EXPECT_EQ(L::entryPose(3, 0.05, false), (L::EntryPose{0, 20})) << "its delay has not passed";
    EXPECT_GT(L::entryPose(0, 0.05, false).opacity, 0);
    EXPECT_EQ(L::entryPose(11, 0.0, true), (L::EntryPose{1, 0}));
    EXPECT_EQ(L::entryPose(11, 5.0, false), (L::EntryPose{1, 0})) << "settled is exactly at rest";

    accessibility.setReduceMotion(false);
    open();
    EXPECT_TRUE(view->entryRunning());
    ASSERT_TRUE(waitFor([&] { return !view->entryRunning(); }));
    const GalleryStrip::CardPose pose = view->strip().pose(8, view->strip().clips().back().id);
    EXPECT_NEAR(pose.opacity, 1, 1e-3);
}

}  // namespace
}  // namespace tovra::test

namespace tovra::test {
namespace {

// The strip has room for its cards with their margins, with the tray in as well: the gallery
// grows by the tray's room (and tells its panel), and gives it back once the tray has gone.
TEST_F(GalleryViewTest, ACardShowsWholeWithAndWithoutTheTray) {
    open();
    const QWidget& strip = *view->strip().viewport();
    const int withoutTray = strip.height();
    EXPECT_GE(withoutTray, GalleryStripLayout::cardHeight + 2 * GalleryStripLayout::marginY);
    EXPECT_TRUE(strip.rect().contains(view->strip().cardRect(0)));
    std::vector<int> told;
    QObject::connect(view.get(), &GalleryView::heightChanged, [&](int height) { told.push_back(height); });
    view->state().addToStack(view->strip().clips().front());
    QApplication::sendPostedEvents();
    ASSERT_TRUE(view->stackTray().isVisible());
    const int room = 1 + view->stackTray().sizeHint().height();
    EXPECT_EQ(view->height(), 348 + room);
    EXPECT_EQ(told, std::vector<int>{348 + room});
    EXPECT_EQ(strip.height(), withoutTray);
    EXPECT_TRUE(strip.rect().contains(view->strip().cardRect(0))) << strip.height();
    view->stackTray().clearButton().click();
    ASSERT_TRUE(waitFor([&] { return !view->stackTray().isVisible(); }));
    EXPECT_EQ(view->height(), 348);
    EXPECT_EQ(told, (std::vector<int>{348 + room, 348}));
}

TEST_F(GalleryViewTest, TheTraySlidesInWithItsFirstClipAndOutWithItsLast) {
    accessibility.setReduceMotion(false);
    open();
    view->state().addToStack(view->strip().clips().front());
    EXPECT_TRUE(view->stackTray().isVisible());
    EXPECT_LT(view->trayProgress(), 1) << "it rises in";
    EXPECT_EQ(view->trayBox().height(), 1 + view->stackTray().sizeHint().height()) << "its room is there at once";
    EXPECT_GT(view->stackTray().y(), 1) << "drawn below its place";
    EXPECT_EQ(view->stackTray().height(), view->stackTray().sizeHint().height()) << "it moves, it is not squeezed";
    ASSERT_TRUE(waitFor([&] { return !view->entryRunning(); }));
    EXPECT_EQ(view->trayProgress(), 1);
    EXPECT_EQ(view->trayBox().height(), 1 + view->stackTray().sizeHint().height());
    EXPECT_EQ(view->trayBox().graphicsEffect(), nullptr) << "at rest it is drawn directly";
    EXPECT_EQ(view->stackTray().mapTo(view.get(), QPoint(0, 0)).y() + view->stackTray().height(), view->height());

    view->stackTray().clearButton().click();
    EXPECT_TRUE(view->stackTray().isVisible()) << "it slides out";
    ASSERT_TRUE(waitFor([&] { return view->trayProgress() < 0.9 && view->trayProgress() > 0; }));
    // Taken again while it leaves, it turns back from where it is.
    view->state().addToStack(view->strip().clips().front());
    EXPECT_GT(view->trayProgress(), 0);
    ASSERT_TRUE(waitFor([&] { return !view->entryRunning(); }));
    EXPECT_EQ(view->trayProgress(), 1);
    view->stackTray().clearButton().click();
    ASSERT_TRUE(waitFor([&] { return !view->stackTray().isVisible(); }));

    // Under Reduce Motion it comes and goes at once.
    accessibility.setReduceMotion(true);
    view->state().addToStack(view->strip().clips().front());
    EXPECT_EQ(view->trayProgress(), 1);
    EXPECT_FALSE(view->entryRunning());
    view->stackTray().clearButton().click();
    EXPECT_FALSE(view->stackTray().isVisible());
}

}  // namespace
}  // namespace tovra::test

namespace tovra::test {
namespace {

TEST_F(GalleryViewTest, TheHighlightSlidesToTheChosenPillAndIsGoneWhenNoneIsOn) {
    accessibility.setReduceMotion(false);
    open();
    EXPECT_EQ(view->pillsRow().highlight(), QRectF(pill(QStringLiteral("History"))->geometry()));
    QTest::mouseClick(pill(QStringLiteral("Links")), Qt::LeftButton);
    EXPECT_TRUE(view->pillsRow().sliding());
    ASSERT_TRUE(waitFor([&] { return !view->pillsRow().sliding(); }));
    EXPECT_EQ(view->pillsRow().highlight(), QRectF(pill(QStringLiteral("Links"))->geometry()));
    view->state().select(GallerySelection::collection(12345));
    EXPECT_TRUE(view->pillsRow().highlight().isEmpty());
}

// A dragged card carries a picture half its size on every screen scale, drawn at the screen's
// own sharpness.
TEST(GalleryDragPicture, IsHalfTheCardOnEveryScale) {
    const QSize card(232, 196);
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        QPixmap grab(card * ratio);
        grab.setDevicePixelRatio(ratio);
        grab.fill(Qt::red);
        const QPixmap picture = GalleryStripLayout::dragPicture(grab);
        EXPECT_EQ(picture.deviceIndependentSize().toSize(), card / 2) << "scale " << ratio;
        EXPECT_EQ(picture.devicePixelRatio(), ratio) << "scale " << ratio;
    }
}

}  // namespace
}  // namespace tovra::test
