// The widgets dashboard: its sections as tables, the newest favourites answer only, the
// favourite cards' actions, the painted palette (colour load of the chips in view, texts,
// hover, copying the stored clip, the wheel) and the type tiles.
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "tests/ui_gallery/ShelfFixture.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/gallery/PaletteStrip.h"
#include "ui/gallery/SwatchChip.h"
#include "ui/gallery/TypeTile.h"
#include "ui/gallery/WidgetsBento.h"

namespace tovra {
namespace {

using test::HeldClipLoads;
using test::valueClip;
using test::settle;
using test::waitFor;
using Kind = BentoSection::Kind;

// The pointer moves to `at` over the strip (no button held).
void hoverOver(PaletteStrip& strip, QPoint at) {
    // `at` is in viewport coordinates, and the event goes to the viewport because that is where a
    // scroll area gets its mouse events. sendEvent() delivers it before returning, so callers can
    // check the hover state on the next line.
    QMouseEvent move(QEvent::MouseMove, at, strip.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(strip.viewport(), &move);
}

// Reduces sections to their kinds in shown order, for tests that check which sections appear and
// not their counts.
std::vector<Kind> kinds(const std::vector<BentoSection>& sections) {
    std::vector<Kind> out;
    for (const BentoSection& s : sections) out.push_back(s.kind);
    return out;
}

class WidgetsBentoTest : public test::ShelfFixture {
protected:
    // Makes a presenter over fixed lists and returns it once its favourites have arrived. The
    // favourites are asked for by appear(), so sections() would not yet count them without that
    // call and the wait. The check is an EXPECT because a gtest ASSERT can't be used in a function
    // that returns a value.
    std::unique_ptr<WidgetsBentoPresenter> presenter(std::vector<Clip> all, std::vector<Clip> pinned) {
        WidgetsBentoPresenter::Inputs inputs;
        inputs.allClips = std::move(all);
        // The list is captured by value, since the presenter keeps this loader after the helper's
        // own parameter is gone.
        inputs.favorites = [pinned] { return QtFuture::makeReadyFuture(pinned); };
        auto made = std::make_unique<WidgetsBentoPresenter>(*controller, std::move(inputs));
        made->appear();
        EXPECT_TRUE(waitFor([&] { return made->favoritesLoaded(); }));
        return made;
    }
};

// Clips stored into the list sum up, from the change alone, to what the whole list sums up to:
// the chips in list order, each tile's count and first preview, tiles that empty gone.
TEST(BentoListSummaryTest, StoredClipsSumUpAsTheWholeListWould) {
    struct Entry {
        std::int64_t id;
        ClipKind kind;
    };
    struct Case {
        const char* name;
        std::vector<Entry> listed, added;  // listed newest first (the higher id first)
        // The longest the list may be once the added clips are in; rows past it are cut from the
        // end.
        std::size_t limit;
    };
    const ClipKind colour = ClipKind::color, text = ClipKind::text, link = ClipKind::link, image = ClipKind::image;
    // Rows sort by falling id. In "copies pushed out again by the next", adding 4 to 9, 7, 5, 3
    // with a limit of 4 cuts 3, and adding 8 then cuts 4, leaving 9, 8, 7, 5: the colours are
    // still just 7, so take() must return false. In "the tail cut twice", 9, 7, 5, 3 becomes 9, 8,
    // 7, 6: colour 5 is gone, so take() must return true.
    const std::vector<Case> cases = {
        {"a text at the top heads its tile", {{5, text}, {4, colour}, {3, text}}, {{6, text}}, 10},
        {"a colour at the top is the first chip", {{5, colour}, {4, text}, {3, colour}}, {{6, colour}}, 10},
        {"a colour below colours takes its place among them",
         {{9, colour}, {7, text}, {5, colour}, {3, colour}}, {{6, colour}}, 10},
        {"a text below texts leaves the tile's preview", {{9, text}, {7, link}, {5, text}}, {{6, text}}, 10},
        {"a new kind brings its tile", {{5, text}, {4, text}}, {{6, image}, {3, link}}, 10},
        {"a full list cuts its last colour", {{5, text}, {4, colour}, {3, colour}}, {{6, text}}, 3},
        {"a full list cuts the only link", {{5, text}, {4, colour}, {3, link}}, {{6, colour}}, 3},
        {"copies pushed out again by the next", {{9, link}, {7, colour}, {5, text}, {3, image}},
         {{4, colour}, {8, text}}, 4},
        {"the tail cut twice, a kind gone and back", {{9, text}, {7, link}, {5, colour}, {3, link}},
         {{8, link}, {6, image}}, 4},
        {"one stored already leaves it all", {{5, text}, {4, colour}}, {{4, colour}}, 10},
        {"a copy after the last row", {{9, colour}, {7, text}}, {{5, colour}}, 10},
    };
    const auto clipsOf = [](const std::vector<Entry>& entries) {
        std::vector<Clip> out;
        for (const Entry& e : entries) out.push_back(test::valueClip(e.id, e.kind, "clip " + std::to_string(e.id)));
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Clip> list = clipsOf(c.listed);
        BentoListSummary summary = BentoListSummary::of(list);
        // take() updates the summary in place, so the old colours are copied first to tell whether
        // they changed.
        const std::vector<Clip> coloursBefore = summary.colors;
        const ListedInsertion change = insertListedWhere(list, clipsOf(c.added), c.limit);
        // The return value says whether the palette's chips differ from before, and no more: a
        // text that only raises its tile's count gives false. The line after checks the summary
        // itself against a full recount.
        EXPECT_EQ(summary.take(list, change), coloursBefore != BentoListSummary::of(list).colors);
        EXPECT_EQ(summary, BentoListSummary::of(list));
    }
    // A change made of another list than the one summed up: read from the whole list.
    std::vector<Clip> other = clipsOf({{8, colour}, {2, text}});
    // This insertion changes `other`, while the summary below comes from a list holding one image.
    // Adding the change to that summary would keep the image tile and miss colour 8. The result
    // must be true because the colours go from none to one.
    const ListedInsertion change = insertListedWhere(other, clipsOf({{9, link}}), 10);
    BentoListSummary summary = BentoListSummary::of(clipsOf({{1, image}}));
    EXPECT_TRUE(summary.take(other, change));
    EXPECT_EQ(summary, BentoListSummary::of(other));
}

TEST_F(WidgetsBentoTest, SectionsFollowTheListAndTheFavourites) {
    const Clip text = valueClip(1, ClipKind::text, "hello");
    const Clip rich = valueClip(2, ClipKind::richText, "rich");
    const Clip red = valueClip(3, ClipKind::color, "#FF0000");
    const Clip redAgain = valueClip(4, ClipKind::color, "#FF0000");
    const Clip file = valueClip(5, ClipKind::file, "/tmp/a");
    const Clip link = valueClip(6, ClipKind::link, "https://example.org");
    const Clip star = valueClip(9, ClipKind::text, "starred", true);

    // Each expected section ends with its count and its index. By type has no count, and its index
    // stays 2 even where the palette is left out and it comes second. Favorite is there in every
    // case, with a count of 0 when nothing is pinned.
    const struct {
        const char* name;
        std::vector<Clip> all;
        std::vector<Clip> pinned;
        std::vector<BentoSection> sections;
    } cases[] = {
        {"empty list, no favourites", {}, {}, {{Kind::favorite, "Favorite", "star.fill", 0, 0}}},
        {"favourites but a search that matches nothing", {}, {star}, {{Kind::favorite, "Favorite", "star.fill", 1, 0}}},
        {"two equal colours count twice",
         {file, red, text, redAgain},
         {star},
         {{Kind::favorite, "Favorite", "star.fill", 1, 0},
          {Kind::palette, "Palette", "paintpalette.fill", 2, 1},
          {Kind::byType, "By type", "square.grid.2x2.fill", std::nullopt, 2}}},
        {"no colours: By type keeps its index",
         {link, text},
         {},
         {{Kind::favorite, "Favorite", "star.fill", 0, 0},
          {Kind::byType, "By type", "square.grid.2x2.fill", std::nullopt, 2}}},
    };
    for (const auto& c : cases) {
        auto p = presenter(c.all, c.pinned);
        EXPECT_EQ(p->sections(), c.sections) << c.name;
    }

    // Type tiles: category order, whatever the list order; each with its count of clips and
    // the first one's preview in list order.
    auto p = presenter({file, link, rich, red, text, redAgain}, {});
    // Plain and rich text share the text tile. In the list above, rich comes before text, so the
    // tile counts 2 and shows "rich"; likewise red and redAgain make one colours tile of 2.
    const std::vector<BentoTypeTile> tiles = p->typeTiles();
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0], (BentoTypeTile{SmartCategory::text, 2, rich.preview}));
    EXPECT_EQ(tiles[1], (BentoTypeTile{SmartCategory::links, 1, link.preview}));
    EXPECT_EQ(tiles[2], (BentoTypeTile{SmartCategory::colors, 2, red.preview}));
    EXPECT_EQ(tiles[3], (BentoTypeTile{SmartCategory::files, 1, file.preview}));
    EXPECT_EQ(rich.preview, "rich");
    EXPECT_EQ(TypeTile::countText(tiles[0].count), QStringLiteral("2"));
    // The palette keeps list order and does not merge equal colours, which is why its count above
    // is 2 for the same hex text twice.
    EXPECT_EQ(p->palette(), (std::vector<Clip>{red, redAgain}));
}

TEST_F(WidgetsBentoTest, AnOlderFavouritesAnswerNeverReplacesANewerOne) {
    unlock();
    const Clip stored = store("a pin reloads the favourites");
    HeldClipLoads held;
    WidgetsBentoPresenter::Inputs inputs;
    inputs.favorites = held.load();
    WidgetsBentoPresenter p(*controller, std::move(inputs));
    p.appear();
    pin({stored});
    // Call 0 comes from appear() and call 1 from the pin. Both are still open, so the test can
    // answer them in reverse order.
    ASSERT_EQ(held.calls.size(), 2u);

    const std::vector<Clip> newer{valueClip(2, ClipKind::text, "newer", true), valueClip(1, ClipKind::text, "a", true)};
    held.answer(1, newer);
    ASSERT_TRUE(waitFor([&] { return p.pinned() == newer; }));
    // The late answer holds one clip and the newer one two, so if it were taken, both the list and
    // the count of 2 below would change.
    held.answer(0, {valueClip(1, ClipKind::text, "a", true)});
    // Nothing is expected to happen, so there is no condition to wait for. The fixed wait gives a
    // wrongly accepted answer time to arrive.
    QTest::qWait(50);
    EXPECT_EQ(p.pinned(), newer);
    EXPECT_EQ(p.sections().front().count, 2);
}

// A copy is stored unpinned, so it leaves the favourites as they are: they are not read again
// for it. A pin, an unpin or a deletion reads them again.
TEST_F(WidgetsBentoTest, CopiesLeaveTheFavouritesUnreadAndOtherChangesReadThem) {
    unlock();
    HeldClipLoads held;
    WidgetsBentoPresenter::Inputs inputs;
    inputs.favorites = held.load();
    WidgetsBentoPresenter p(*controller, std::move(inputs));
    p.appear();
    ASSERT_EQ(held.calls.size(), 1u);
    const Clip first = store("first copy");
    store("second copy");
    // Lets a reload that was merely queued run before the count is checked, since store() waits
    // for the clip and not for any read of the favourites.
    QTest::qWait(20);
    EXPECT_EQ(held.calls.size(), 1u);
    // The count can be checked without a further wait: pin() returns after the change has settled,
    // and the loader records a call as soon as it is asked.
    pin({first});
    EXPECT_EQ(held.calls.size(), 2u);
    ASSERT_TRUE(settle(controller->deleteClips({first.id})));
    EXPECT_EQ(held.calls.size(), 3u);
}

TEST_F(WidgetsBentoTest, AFavouriteClickClosesTheGalleryThenPastes) {
    unlock();
    const Clip clip = store("favourite to paste");
    std::vector<std::string> events;
    WidgetsBentoPresenter::Inputs inputs;
    // The number of writes is read when the callback runs, not here. That puts the order of
    // closing and pasting into the recorded text.
    inputs.onClose = [&] { events.push_back("close, writes " + std::to_string(h.pasteboard.writes().size())); };
    WidgetsBentoPresenter p(*controller, std::move(inputs));
    const std::size_t writes = h.pasteboard.writes().size();
    const ClipCardActions actions = p.favoriteActions(clip);
    EXPECT_FALSE(actions.onStack) << "no paste stack from the dashboard";
    actions.onPaste();
    // The gallery closes within onPaste() itself, exactly once and with no write made yet. The
    // paste follows later, so it is waited for below.
    ASSERT_EQ(events, std::vector<std::string>{"close, writes " + std::to_string(writes)});
    ASSERT_TRUE(waitFor([&] { return h.pasteboard.writes().size() > writes; }));
}

TEST_F(WidgetsBentoTest, TheDashboardShowsItsSectionsAndATilePickIsTheGallerysCategory) {
    unlock();
    store("plain words");
    const Clip color = store("#abc");
    std::vector<SmartCategory> picked;
    WidgetsBentoPresenter::Inputs inputs;
    // Two clips are stored, a text and then "#abc", which the controller files as a colour by
    // itself. That is why the palette badge reads 1 and there are two tiles, with text first
    // although the colour is newer.
    inputs.allClips = controller->recentClips();
    inputs.onSelectCategory = [&](SmartCategory category) { picked.push_back(category); };
    WidgetsBento bento(context, std::move(inputs));
    bento.resize(900, 600);
    bento.show();
    ASSERT_TRUE(waitFor([&] { return bento.settled(); }));

    EXPECT_EQ(kinds(bento.shownSections()), (std::vector<Kind>{Kind::favorite, Kind::palette, Kind::byType}));
    EXPECT_EQ(bento.badgeText(Kind::favorite), QStringLiteral("0"));
    EXPECT_EQ(bento.badgeText(Kind::palette), QStringLiteral("1"));
    EXPECT_TRUE(bento.showsHint());
    EXPECT_EQ(bento.hintText(), QStringLiteral("Tap the star on any card and it lives here \u2014 your hand-picked set."));
    ASSERT_EQ(bento.tiles().size(), 2u);
    EXPECT_EQ(bento.tiles()[0]->category(), SmartCategory::text);
    EXPECT_EQ(bento.tiles()[1]->category(), SmartCategory::colors);
    QTest::mouseClick(bento.tiles()[1], Qt::LeftButton);
    EXPECT_EQ(picked, std::vector<SmartCategory>{SmartCategory::colors});

    // Pinning anywhere reloads the favourites: the hint gives way to the card strip.
    ASSERT_TRUE(settle(controller->setPinned({color.id}, true)));
    // The pin has settled, but the dashboard still has to receive its new favourites, so the
    // change of view is waited for.
    ASSERT_TRUE(waitFor([&] { return !bento.showsHint(); }));
    EXPECT_EQ(bento.badgeText(Kind::favorite), QStringLiteral("1"));
    EXPECT_EQ(bento.favoriteStrip().model()->rowCount(), 1);

    // A search that matches nothing: only the favourites remain.
    bento.setAllClips(std::vector<Clip>{});
    EXPECT_EQ(kinds(bento.shownSections()), std::vector<Kind>{Kind::favorite});
}

// A reload (a copy landing, a search) updates the palette and the type tiles in place: a chip
// that stays keeps its colour and its hover, and is not read again.
TEST_F(WidgetsBentoTest, AReloadKeepsTheChipsAndTilesThatStayWithTheirColourAndHover) {
    unlock();
    store("plain words");
    const Clip red = store("#ff0000");
    const Clip blue = store("#0000ff");
    WidgetsBentoPresenter::Inputs inputs;
    inputs.allClips = controller->recentClips();
    WidgetsBento bento(context, std::move(inputs));
    bento.resize(900, 600);
    bento.show();
    ASSERT_TRUE(waitFor([&] { return bento.settled(); }));
    PaletteStrip& palette = bento.palette();
    // Gives the clip's row in the palette, or -1 when it has no chip. Rows shift as colours come
    // and go, so the test looks them up by id each time.
    const auto rowOf = [&](const Clip& clip) -> int {
        for (std::size_t row = 0; row < palette.clips().size(); ++row)
            if (palette.clips()[row].id == clip.id) return int(row);
        return -1;
    };
    ASSERT_EQ(rowOf(red), 1) << "blue came later";
    hoverOver(palette, palette.chipRect(rowOf(red)).center());
    ASSERT_TRUE(palette.hovering(red.id));
    ASSERT_EQ(bento.tiles().size(), 2u);
    // The address is kept to show later that the reload changed this tile and did not build
    // another in its place.
    TypeTile* textTile = bento.tiles()[0];

    store("#00ff00");
    store("more words");
    bento.setAllClips(controller->recentClips());
    // The checks from here to the next wait run straight after setAllClips(), so a colour that had
    // to be read again would still be missing.
    ASSERT_EQ(palette.clips().size(), 3u);
    EXPECT_EQ(palette.clips()[0].preview, "#00ff00") << "the new colour comes first, like the list";
    EXPECT_EQ(rowOf(red), 2);
    EXPECT_EQ(palette.color(red.id), QColor(255, 0, 0)) << "no grey while a second read runs";
    // The hover belongs to the clip and not to the row: red moved from row 1 to row 2 with no
    // pointer event in between.
    EXPECT_TRUE(palette.hovering(red.id));
    ASSERT_EQ(bento.tiles().size(), 2u);
    EXPECT_EQ(bento.tiles()[0], textTile);
    EXPECT_EQ(TypeTile::countText(textTile->shown().count), QStringLiteral("2"));
    EXPECT_EQ(textTile->shown().preview, "more words");
    ASSERT_TRUE(waitFor([&] { return bento.settled(); }));

    // A search that leaves out blue and the texts: their chip and tile go, red stays.
    std::vector<Clip> colours;
    for (const Clip& clip : controller->recentClips())
        if (clip.kind == ClipKind::color && clip.id != blue.id) colours.push_back(clip);
    bento.setAllClips(colours);
    // Runs the deletions queued by deleteLater() now, so what is checked next is the dashboard
    // without its dropped widgets.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rowOf(blue), -1);
    // The green stored above is still in the list and newer, so red moves up only to row 1 when
    // blue goes.
    EXPECT_EQ(rowOf(red), 1);
    EXPECT_EQ(palette.color(red.id), QColor(255, 0, 0));
    ASSERT_EQ(bento.tiles().size(), 1u);
    EXPECT_EQ(bento.tiles()[0]->category(), SmartCategory::colors);
}

// Thousands of colour clips: the palette is painted, not built, and only the chips in view
// read their colour; the wheel moves it along and the chips that come into view read theirs.
TEST_F(WidgetsBentoTest, ThousandsOfColoursBuildNoWidgetsAndReadOnlyTheChipsInView) {
    unlock();
    std::vector<Clip> colours;
    // These clips exist only in this list and were not stored. The test asks which chips were
    // read, not what colour they got.
    for (int i = 1; i <= 3000; ++i) colours.push_back(valueClip(100000 + i, ClipKind::color, "#123456"));
    WidgetsBentoPresenter::Inputs inputs;
    inputs.allClips = colours;
    WidgetsBento bento(context, std::move(inputs));
    bento.resize(900, 600);
    bento.show();
    // The bound covers all of the dashboard's widgets together, so one widget for each of the 3000
    // chips would far exceed it.
    EXPECT_LT(bento.findChildren<QWidget*>().size(), 100);
    EXPECT_EQ(bento.badgeText(Kind::palette), QStringLiteral("3000"));
    ASSERT_TRUE(waitFor([&] { return bento.settled(); }));

    PaletteStrip& palette = bento.palette();
    const auto read = [&] {
        return std::count_if(colours.begin(), colours.end(), [&](const Clip& clip) { return palette.read(clip.id); });
    };
    // The extra one is for a chip cut off by the edge: a viewport ten and a half frames wide
    // divides to 10 but shows part of an eleventh.
    const int inView = palette.viewport()->width() / SwatchChip::frame().width() + 1;
    EXPECT_GT(read(), 0);
    EXPECT_LE(read(), inView);

    // A plain vertical wheel moves the strip along (it has no scroll bar).
    const QPoint over = palette.chipRect(0).center();
    // Each event is one wheel notch of 120 units downwards. Ten of them must bring the strip to
    // 600, which is 60 pixels a notch.
    for (int notch = 0; notch < 10; ++notch) {
        QWheelEvent wheel(over, palette.viewport()->mapToGlobal(over), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(palette.viewport(), &wheel);
    }
    EXPECT_EQ(palette.horizontalScrollBar()->value(), 600);
    // The dashboard scrolls vertically itself, so a wheel event the strip failed to consume could
    // move it instead.
    EXPECT_EQ(bento.verticalScrollBar()->value(), 0) << "the dashboard stays";
    ASSERT_TRUE(waitFor([&] { return bento.settled(); }));
    // Dividing 600 by the frame width gives about the first chip now in view. Going two further
    // picks one well inside it: with frames of 60 pixels, that is chip 12.
    EXPECT_TRUE(palette.read(colours[std::size_t(600 / SwatchChip::frame().width() + 2)].id));
    // One view's worth may be read at the start and one after the scroll; reading much beyond what
    // was shown would break this bound.
    EXPECT_LE(read(), 2 * inView);
}

TEST_F(WidgetsBentoTest, SectionsRevealOneAfterAnotherOrAreInPlaceUnderReduceMotion) {
    WidgetsBento moving(context, {});
    moving.resize(600, 400);
    moving.show();
    // Checked right after show(), before the event loop has had time to carry the sections to
    // their places.
    EXPECT_FALSE(moving.revealed()) << "sections fade in and rise into place";
    ASSERT_TRUE(waitFor([&] { return moving.revealed(); }));

    // Set before the second dashboard is built. Its sections must be in place as soon as show()
    // returns, so there is no wait before the check.
    accessibility.setReduceMotion(true);
    WidgetsBento still(context, {});
    still.resize(600, 400);
    still.show();
    EXPECT_TRUE(still.revealed());
}

// look() takes the hover amount, and the test pins both ends, 0 at rest and 1 fully hovered.
// Alphas get a tolerance because a colour may hold them in steps of 1/255: 0.14 becomes 36/255,
// about 0.141. Widths and scales must match exactly.
TEST(SwatchChipLookTest, HoverStrengthensBorderGrowsAndCastsAShadow) {
    const SwatchChip::Look rest = SwatchChip::look(0);
    const SwatchChip::Look hovered = SwatchChip::look(1);
    EXPECT_NEAR(rest.border.alphaF(), 0.14, 0.005);
    EXPECT_EQ(rest.borderWidth, 1);
    EXPECT_EQ(rest.scale, 1);
    EXPECT_EQ(rest.shadow.alpha(), 0);
    EXPECT_NEAR(hovered.border.alphaF(), 0.45, 0.005);
    EXPECT_EQ(hovered.borderWidth, 1.5);
    EXPECT_EQ(hovered.scale, 1.05);
    EXPECT_NEAR(hovered.shadow.alphaF(), 0.3, 0.005);
    EXPECT_NEAR(SwatchChip::emptyFill().alphaF(), 0.3, 0.005);
    EXPECT_EQ(SwatchChip::hexTextColor(), QColor(Qt::white));

    EXPECT_EQ(SwatchChip::help(QStringLiteral("#AABBCC")), QStringLiteral("#AABBCC \u2014 click to copy"));
    // Without a readable colour the text falls back to the word "Color", the same help a chip
    // shows before it has been read.
    EXPECT_EQ(SwatchChip::help(std::nullopt), QStringLiteral("Color \u2014 click to copy"));

    const TypeTile::Look tileRest = TypeTile::look(0);
    const TypeTile::Look tileHovered = TypeTile::look(1);
    EXPECT_NEAR(tileRest.fill.alphaF(), 0.05, 0.005);
    EXPECT_NEAR(tileHovered.fill.alphaF(), 0.08, 0.005);
    EXPECT_NEAR(tileRest.border.alphaF(), 0.08, 0.005);
    EXPECT_NEAR(tileHovered.border.alphaF(), 0.14, 0.005);
    EXPECT_EQ(tileHovered.scale, 1.015);
}

TEST_F(WidgetsBentoTest, ASwatchChipLoadsItsColourAndCopiesTheStoredClip) {
    unlock();
    // Short hex doubles each digit, so "#abc" is #AABBCC, and 136 is 0x88, which makes the second
    // case #FF8800. The third has no colour to find, yet must still settle and copy its text.
    const struct {
        const char* text;
        std::optional<QString> hex;
        std::optional<QColor> color;
    } cases[] = {
        {"#abc", QStringLiteral("#AABBCC"), QColor(0xAA, 0xBB, 0xCC)},
        {"rgb(255, 136, 0)", QStringLiteral("#FF8800"), QColor(255, 136, 0)},
        {"#nothex", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Clip clip = store(c.text);
        clip.kind = ClipKind::color;  // what the dashboard hands a chip: a colour clip of its list
        // Declared before the strip that uses it, so it is destroyed after it.
        CardPreviewStore previews(context, 464);
        PaletteStrip palette(context, previews);
        palette.resize(300, palette.height());
        palette.setClips({clip});
        EXPECT_FALSE(palette.color(clip.id)) << "grey until it is painted and read";
        EXPECT_EQ(palette.model()->index(0, 0).data(Qt::ToolTipRole).toString(), SwatchChip::help(std::nullopt));
        palette.show();
        // The strip also settles when a read finds no colour; otherwise the "#nothex" case would
        // run into the deadline here.
        ASSERT_TRUE(waitFor([&] { return palette.settled(); })) << c.text;
        EXPECT_EQ(palette.hex(clip.id), c.hex) << c.text;
        EXPECT_EQ(palette.color(clip.id), c.color) << c.text;
        const QModelIndex chip = palette.model()->index(0, 0);
        EXPECT_EQ(chip.data(Qt::ToolTipRole).toString(), SwatchChip::help(c.hex)) << c.text;
        EXPECT_EQ(chip.data(Qt::AccessibleTextRole).toString(), SwatchChip::help(c.hex)) << c.text;

        // Hovering springs the chip up and leaving lets it down; the pointer shows a hand.
        hoverOver(palette, palette.chipRect(0).center());
        EXPECT_TRUE(palette.hovering(clip.id));
        EXPECT_EQ(palette.viewport()->cursor().shape(), Qt::PointingHandCursor);
        // The amount has to land on exactly 1, and on exactly 0 after leaving, so the spring must
        // come to rest and not just get close.
        ASSERT_TRUE(waitFor([&] { return palette.hoverAmount(clip.id) == 1; }));
        hoverOver(palette, palette.chipRect(0).bottomRight() + QPoint(3, 3));
        EXPECT_FALSE(palette.hovering(clip.id)) << "beside the swatch";
        ASSERT_TRUE(waitFor([&] { return palette.hoverAmount(clip.id) == 0; }));

        // The click copies the clip's own item (its stored text), never the hex text.
        const std::size_t toasts = h.toasts.shown.size();
        // store() left this same text on the pasteboard. Putting something else there first means
        // the text found below can only have come from the click.
        h.pasteboard.copyTextFromOtherApplication("something else");
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, {}, palette.chipRect(0).center());
        ASSERT_TRUE(waitFor([&] { return h.toasts.shown.size() > toasts; })) << c.text;
        EXPECT_EQ(h.toasts.shown.back().message, QStringLiteral("Copied"));
        ASSERT_EQ(h.pasteboard.content().size(), 1u);
        const PasteboardItem& item = h.pasteboard.content()[0];
        // An item holds one entry per format, so the plain text is looked up by its type. For the
        // first case it must read "#abc" as stored, not the chip's "#AABBCC".
        const auto text = std::find_if(item.begin(), item.end(),
                                       [](const PasteboardEntry& e) { return e.uti == "public.utf8-plain-text"; });
        ASSERT_NE(text, item.end());
        EXPECT_EQ(std::string(text->data.begin(), text->data.end()), c.text);
    }
}

// There is no unlock() here, so the controller is still locked when the chip asks for its colour.
// The strip must settle all the same, and keep the fallback help text although the clip's preview
// holds a valid hex colour.
TEST_F(WidgetsBentoTest, AChipStaysGreyWhileLocked) {
    CardPreviewStore previews(context, 464);
    PaletteStrip palette(context, previews);
    palette.setClips({valueClip(42, ClipKind::color, "#FFFFFF")});
    palette.show();
    ASSERT_TRUE(waitFor([&] { return palette.settled(); }));
    EXPECT_FALSE(palette.color(42));
    EXPECT_EQ(palette.model()->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Color \u2014 click to copy"));
    QTest::mouseClick(palette.viewport(), Qt::LeftButton, {}, palette.chipRect(0).center());  // nothing to copy, nothing breaks
    EXPECT_TRUE(h.toasts.shown.empty());
}

}  // namespace
}  // namespace tovra
