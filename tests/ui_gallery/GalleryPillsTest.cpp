/*
 * Checks the row of pills that galleryPills builds from the loaded clips, the collections and the
 * current selection, and the short texts that go with it. The first test flattens whole rows to
 * strings, which covers order, counts and which pill is on; the second looks at fields those
 * strings leave out. The last covers the search placeholder, the filing toast and the trimming of
 * a new collection's name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/gallery/GalleryPills.h"

namespace tovra {
namespace {

Clip pillClip(std::int64_t id, ClipKind kind, bool pinned = false) {
    Clip c;
    c.id = id;
    c.kind = kind;
    c.pinned = pinned;
    return c;
}

// "title count on", one line per pill, so a table row reads like the row on screen.
std::vector<std::string> row(const std::vector<GalleryPill>& pills) {
    std::vector<std::string> out;
    for (const GalleryPill& pill : pills) {
        std::string line = pill.title.toStdString();
        // This asks whether there is a count, not whether it is above zero, so an empty collection
        // reads "Empty 0" and the widgets pill just its title.
        if (pill.count) line += " " + std::to_string(*pill.count);
        if (pill.isOn) line += " on";
        out.push_back(line);
    }
    return out;
}

TEST(GalleryPillsTest, RowFollowsLoadedClipsCollectionsAndSelection) {
    // Rich text counts as text and svg as an image, so these five clips give Text 2, Links 1 and
    // Images 2. The link comes first and clip 2 is pinned, yet Text still leads the categories and
    // the pin adds no pill.
    const std::vector<Clip> loaded{pillClip(1, ClipKind::link), pillClip(2, ClipKind::richText, true), pillClip(3, ClipKind::text),
                                   pillClip(4, ClipKind::svg), pillClip(5, ClipKind::image)};
    // A collection brings its own count, so Work shows 12 whether one or five clips are loaded. It
    // also keeps its pill at 0, where a category without loaded clips has none.
    const std::vector<Collection> collections{{7, "Work", 12}, {9, "Empty", 0}};
    struct Case {
        std::string name;
        std::vector<Clip> clips;
        std::vector<Collection> collections;
        GallerySelection selection;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"nothing loaded: Widgets and History always", {}, {}, GallerySelection::all(), {"Widgets", "History 0 on"}},
        {"categories in fixed order, counted over loaded clips",
         loaded,
         collections,
         GallerySelection::all(),
         {"Widgets", "History 5 on", "Text 2", "Links 1", "Images 2", "Work 12", "Empty 0"}},
        {"widgets on",
         loaded,
         {},
         GallerySelection::widgets(),
         {"Widgets on", "History 5", "Text 2", "Links 1", "Images 2"}},
        {"category on",
         loaded,
         {},
         GallerySelection::category(SmartCategory::images),
         {"Widgets", "History 5", "Text 2", "Links 1", "Images 2 on"}},
        {"a search that leaves only links",
         {pillClip(1, ClipKind::link)},
         collections,
         GallerySelection::collection(9),
         {"Widgets", "History 1", "Links 1", "Work 12", "Empty 0 on"}},
        {"a deleted collection stays selected with no pill on",
         loaded,
         {{7, "Work", 12}},
         GallerySelection::collection(9),
         {"Widgets", "History 5", "Text 2", "Links 1", "Images 2", "Work 12"}},
        {"a left-over category selection highlights nothing",
         {pillClip(3, ClipKind::text)},
         {},
         GallerySelection::category(SmartCategory::files),
         {"Widgets", "History 1", "Text 1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(row(galleryPills(c.clips, c.collections, c.selection)), c.expected) << c.name;
    }
}

TEST(GalleryPillsTest, EachPillCarriesItsSelectionLookAndDropRole) {
    const auto pills = galleryPills({pillClip(1, ClipKind::code)}, {{4, "Snips", 1}}, GallerySelection::all());
    // The checks below index up to pills[3], so a shorter row has to end the test here. The order
    // is widgets, History, the one category, the one collection.
    ASSERT_EQ(pills.size(), 4u);
    EXPECT_EQ(pills[0].kind, GalleryPill::Kind::widgets);
    EXPECT_EQ(pills[0].symbol, QStringLiteral("square.grid.2x2.fill"));
    EXPECT_FALSE(pills[0].count.has_value()) << "the widgets pill has no count";
    EXPECT_TRUE(pills[0].gradient);
    EXPECT_EQ(pills[0].selection, GallerySelection::widgets());
    EXPECT_FALSE(pills[1].gradient) << "every other pill lights up white";
    EXPECT_TRUE(pills[1].symbol.isEmpty());
    EXPECT_EQ(pills[2].selection, GallerySelection::category(SmartCategory::code));
    EXPECT_EQ(pills[2].title, QStringLiteral("Code"));
    EXPECT_FALSE(pills[2].acceptsClipDrops);
    EXPECT_EQ(pills[3].selection, GallerySelection::collection(4));
    EXPECT_TRUE(pills[3].acceptsClipDrops);
    EXPECT_TRUE(pills[3].hasDeleteMenu);
    EXPECT_FALSE(pills[1].hasDeleteMenu);
}

TEST(GalleryPillsTest, TextsOfTheRowAndItsOperations) {
    EXPECT_EQ(GalleryHeaderText::searchPlaceholder, QString::fromUtf8("Search\xE2\x80\xA6"));
    EXPECT_EQ(filedToastText(1), QStringLiteral("Filed 1 clip"));
    EXPECT_EQ(filedToastText(0), QStringLiteral("Filed 0 clips"));
    EXPECT_EQ(filedToastText(3), QStringLiteral("Filed 3 clips"));
    struct Case {
        QString typed;
        QString created;
    };
    // Spaces and tabs come off at the ends alone: the line breaks and the no-break space stay,
    // though QString::trimmed() would remove them. A blank name becomes empty, and GalleryState
    // then creates no collection.
    const std::vector<Case> names{
        {"  Work\t", "Work"}, {" \t ", ""}, {"", ""}, {"a b", "a b"}, {"\nNotes\n", "\nNotes\n"}, {"\u00A0x", "\u00A0x"}};
    for (const Case& c : names) EXPECT_EQ(trimmedCollectionName(c.typed), c.created) << c.typed.toStdString();
}

}  // namespace
}  // namespace tovra
