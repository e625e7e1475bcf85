/*
 * Pins down how clip kinds are grouped into categories and how a gallery selection uses those
 * groups to pick clips. The category tests start with the fixed table and its identifiers, then go
 * on to functions over clip lists, where the order of the result matters as much as its content.
 * The selection tests cover equality, hashing and payloads before they apply selections to a
 * loaded list. Clips are built in memory with just the fields a test needs, so no vault is
 * involved and the tests share no state.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_set>

#include "core/GallerySelection.h"
#include "core/SmartCategory.h"

namespace tovra {
namespace {

// The default id suits tests that look at kinds alone; tests of list order pass distinct ids,
// because the id is how they recognise a clip.
Clip clipOf(ClipKind kind, std::int64_t id = 1) {
    Clip clip;
    clip.id = id;
    clip.kind = kind;
    return clip;
}

// One expected row of the table. The kinds are compared as a vector, so their order within a
// category counts too: text comes before richText.
struct CategoryRowCase {
    SmartCategory category;
    const char* raw;
    const char* title;
    const char* symbol;
    std::vector<ClipKind> kinds;
};

TEST(SmartCategoryTest, TableInDeclarationOrder) {
    const std::vector<CategoryRowCase> table{
        {SmartCategory::text, "text", "Text", "textformat", {ClipKind::text, ClipKind::richText}},
        {SmartCategory::links, "links", "Links", "globe", {ClipKind::link}},
        {SmartCategory::emails, "emails", "Emails", "envelope", {ClipKind::email}},
        {SmartCategory::colors, "colors", "Colors", "paintpalette.fill", {ClipKind::color}},
        {SmartCategory::images, "images", "Images", "photo.fill", {ClipKind::image, ClipKind::svg}},
        {SmartCategory::videos, "videos", "Videos", "video", {ClipKind::video}},
        {SmartCategory::code, "code", "Code", "chevron.left.forwardslash.chevron.right", {ClipKind::code}},
        {SmartCategory::screenshots, "screenshots", "Screenshots", "camera.viewfinder", {ClipKind::screenshot}},
        {SmartCategory::files, "files", "Files", "doc.fill", {ClipKind::file}},
    };
    // An assertion rather than an expectation, because the loop below uses the table's index on
    // allCases. It also stops a new category from passing without a row here.
    ASSERT_EQ(SmartCategories::allCases.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& row = table[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(SmartCategories::allCases[i], row.category);
        EXPECT_EQ(rawValue(row.category), row.raw);
        EXPECT_EQ(id(row.category), row.raw);
        EXPECT_EQ(title(row.category), row.title);
        EXPECT_EQ(symbolName(row.category), row.symbol);
        EXPECT_EQ(kinds(row.category), row.kinds);
    }
}

TEST(SmartCategoryTest, ParsesWholeIdentifiersCaseSensitively) {
    for (SmartCategory category : SmartCategories::allCases) {
        // The round trip also proves the identifiers distinct: if two categories shared one,
        // parsing could give back only one of them.
        EXPECT_EQ(smartCategoryFromRawValue(rawValue(category)), category);
    }
    // Each string is close to a real identifier: other case, a space or line break at an end, or a
    // missing plural. Parsing must therefore neither trim, fold case nor accept a prefix.
    for (const char* bad : {"Text", "TEXT", "screenshot", " text", "text ", "", "link", "images\n"}) {
        EXPECT_EQ(smartCategoryFromRawValue(bad), std::nullopt) << '"' << bad << '"';
    }
    // The explicit length 5 keeps the zero byte in the view. Built from the bare literal, the view
    // would end after four characters and parse as text.
    EXPECT_EQ(smartCategoryFromRawValue(std::string_view("text\0", 5)), std::nullopt);
}

TEST(SmartCategoryTest, EveryKindIsInExactlyOneCategory) {
    for (ClipKind kind : ClipKinds::allCases) {
        // Counting the owners, instead of stopping at the first, catches both a kind that was
        // forgotten (0) and one listed twice (2).
        int owners = 0;
        for (SmartCategory category : SmartCategories::allCases) owners += contains(category, kind) ? 1 : 0;
        EXPECT_EQ(owners, 1) << rawValue(kind);
        // The lookup from kind to category must agree with the membership test used for the count.
        EXPECT_TRUE(contains(smartCategory(kind), kind));
    }
    EXPECT_EQ(smartCategory(ClipKind::richText), SmartCategory::text);
    EXPECT_EQ(smartCategory(ClipKind::svg), SmartCategory::images);
    EXPECT_EQ(smartCategory(ClipKind::screenshot), SmartCategory::screenshots);
    // A screenshot is a picture but has its own category. This check passes a whole clip instead
    // of a kind.
    EXPECT_FALSE(contains(SmartCategory::images, clipOf(ClipKind::screenshot)));
    EXPECT_EQ(smartCategory(ClipKind::color), SmartCategory::colors);
}

TEST(SmartCategoryTest, ActiveCategoriesFollowCategoryOrderNotListOrder) {
    EXPECT_TRUE(activeCategories({}).empty());
    EXPECT_EQ(activeCategories({clipOf(ClipKind::file), clipOf(ClipKind::link)}),
              (std::vector{SmartCategory::links, SmartCategory::files}));

    // Every kind is present, in reverse. If the result followed first appearance in the list, it
    // would come out backwards and differ from allCases.
    std::vector<Clip> everyKindReversed;
    for (auto it = ClipKinds::allCases.rbegin(); it != ClipKinds::allCases.rend(); ++it)
        everyKindReversed.push_back(clipOf(*it));
    const auto all = activeCategories(everyKindReversed);
    EXPECT_EQ(all, std::vector(SmartCategories::allCases.begin(), SmartCategories::allCases.end()));

    // Two kinds of one category give it once.
    EXPECT_EQ(activeCategories({clipOf(ClipKind::svg), clipOf(ClipKind::image), clipOf(ClipKind::richText)}),
              (std::vector{SmartCategory::text, SmartCategory::images}));
}

TEST(SmartCategoryTest, FilterAndCountKeepListOrder) {
    // The ids mark the positions: images takes the image (1) and the svg (3), and must pass over
    // the text (2) and the screenshot (4) without changing the order.
    const std::vector<Clip> list{clipOf(ClipKind::image, 1), clipOf(ClipKind::text, 2), clipOf(ClipKind::svg, 3),
                                 clipOf(ClipKind::screenshot, 4)};
    const auto images = filter(list, SmartCategory::images);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].id, 1);
    EXPECT_EQ(images[1].id, 3);
    EXPECT_EQ(count(list, SmartCategory::images), 2u);
    EXPECT_EQ(count(list, SmartCategory::screenshots), 1u);
    EXPECT_EQ(count(list, SmartCategory::files), 0u);
}

// The one-pass counts agree with counting each category alone, over runs of one kind and
// kinds of one category side by side.
TEST(SmartCategoryTest, CountsByCategoryAgreeWithEachCount) {
    std::vector<Clip> list;
    for (ClipKind kind : ClipKinds::allCases) list.push_back(clipOf(kind));
    // After one clip of each kind come runs such as text, text, richText, and text returns at the
    // end. A count kept per run must be added to the category's total, not replace it.
    for (ClipKind kind : {ClipKind::text, ClipKind::text, ClipKind::richText, ClipKind::image, ClipKind::svg,
                          ClipKind::svg, ClipKind::text})
        list.push_back(clipOf(kind));
    // The empty list comes first: with no clips, each category must count 0.
    for (const std::vector<Clip>& clips : {std::vector<Clip>{}, list}) {
        const auto counts = countsByCategory(clips);
        // The category's numeric value is the index into the counts, so the enumerators have to
        // match the positions in that result.
        for (SmartCategory category : SmartCategories::allCases)
            EXPECT_EQ(counts[static_cast<std::size_t>(category)], count(clips, category)) << rawValue(category);
    }
}

TEST(SmartCategoryTest, HashFollowsRawValue) {
    std::unordered_set<SmartCategory> set(SmartCategories::allCases.begin(), SmartCategories::allCases.end());
    EXPECT_EQ(set.size(), 9u);
    // The hash is that of the identifier, not of the enumerator's number, so hashing a category
    // and hashing its raw string agree.
    EXPECT_EQ(std::hash<SmartCategory>{}(SmartCategory::code), std::hash<std::string_view>{}("code"));
}

TEST(GallerySelectionTest, EqualityBySameCaseAndPayload) {
    using S = GallerySelection;
    struct Row {
        S a;
        S b;
        bool equal;
    };
    // Collection 0 against text, the first category, shows that the case is compared as well as
    // the payload: equal numbers under different cases must not match.
    const std::vector<Row> table{
        {S::category(SmartCategory::images), S::category(SmartCategory::images), true},
        {S::category(SmartCategory::images), S::category(SmartCategory::videos), false},
        {S::collection(5), S::collection(5), true},
        {S::collection(5), S::collection(6), false},
        {S::collection(1), S::category(SmartCategory::links), false},
        {S::collection(0), S::category(SmartCategory::text), false},
        {S::widgets(), S::all(), false},
        {S::widgets(), S::widgets(), true},
        {S::all(), S::all(), true},
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].a == table[i].b, table[i].equal);
        EXPECT_EQ(table[i].b == table[i].a, table[i].equal);
        // Hashes are compared only for equal values, since unequal ones are allowed to collide.
        if (table[i].equal) {
            EXPECT_EQ(std::hash<S>{}(table[i].a), std::hash<S>{}(table[i].b));
        }
    }

    // Six values go in, but collection 5 and the code category appear twice, which leaves four.
    std::unordered_set<S> pills{S::widgets(), S::all(), S::category(SmartCategory::code), S::collection(5),
                                S::collection(5), S::category(SmartCategory::code)};
    EXPECT_EQ(pills.size(), 4u);
}

TEST(GallerySelectionTest, PayloadAccessors) {
    EXPECT_EQ(GallerySelection::category(SmartCategory::files).smartCategory(), SmartCategory::files);
    // Each accessor answers only for its own case and gives nullopt for the others.
    EXPECT_EQ(GallerySelection::category(SmartCategory::files).collectionID(), std::nullopt);
    EXPECT_EQ(GallerySelection::collection(9).collectionID(), 9);
    EXPECT_EQ(GallerySelection::all().smartCategory(), std::nullopt);
    EXPECT_EQ(GallerySelection::widgets().which(), GallerySelection::Case::widgets);
}

TEST(GallerySelectionTest, StripKeepsLoadedOrderAndFavorites) {
    auto make = [](std::int64_t id, ClipKind kind, bool pinned, std::optional<std::int64_t> collection) {
        Clip clip = clipOf(kind, id);
        clip.pinned = pinned;
        clip.collectionID = collection;
        return clip;
    };
    // Clips 1 and 3 are pinned, 1 and 4 are in collection 5, and 2 and 3 count as text. Each
    // filter thus gives a different list.
    const std::vector<Clip> loaded{make(1, ClipKind::link, true, 5), make(2, ClipKind::text, false, std::nullopt),
                                   make(3, ClipKind::richText, true, 6), make(4, ClipKind::link, false, 5)};
    auto ids = [](const std::vector<Clip>& clips) {
        std::vector<std::int64_t> out;
        for (const auto& clip : clips) out.push_back(clip.id);
        return out;
    };
    using V = std::vector<std::int64_t>;
    EXPECT_EQ(ids(GallerySelection::all().shown(loaded, false)), (V{1, 2, 3, 4}));
    // The second argument keeps only pinned clips and combines with the selection: text alone
    // gives 2 and 3, and with it just 3.
    EXPECT_EQ(ids(GallerySelection::all().shown(loaded, true)), (V{1, 3}));
    EXPECT_EQ(ids(GallerySelection::category(SmartCategory::text).shown(loaded, false)), (V{2, 3}));
    EXPECT_EQ(ids(GallerySelection::category(SmartCategory::text).shown(loaded, true)), (V{3}));
    EXPECT_EQ(ids(GallerySelection::collection(5).shown(loaded, false)), (V{1, 4}));
    EXPECT_EQ(ids(GallerySelection::collection(5).shown(loaded, true)), (V{1}));
    // The widgets selection shows no clips, even from a list that has some.
    EXPECT_TRUE(GallerySelection::widgets().shown(loaded, false).empty());
    // A deleted collection matches nothing: the strip is empty and the selection is unchanged.
    const auto deleted = GallerySelection::collection(7);
    EXPECT_TRUE(deleted.shown(loaded, false).empty());
    EXPECT_EQ(deleted, GallerySelection::collection(7));
}

}  // namespace
}  // namespace tovra
