#include <gtest/gtest.h>

#include <QStringList>

#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/Theme.h"
#include "ui/library/LibraryPresenter.h"

namespace tovra {
namespace {

using namespace LibraryPresenter;

TEST(LibraryPresenterTest, EverySelectionHasItsFilter) {
    ClipFilters pinned;
    pinned.pinnedOnly = true;
    ClipFilters code;
    code.kind = ClipKind::code;
    ClipFilters app;
    app.sourceBundleID = "org.gnome.TextEditor";
    ClipFilters collection;
    collection.collectionID = 7;
    const struct {
        std::optional<LibrarySelection> selection;
        ClipFilters expected;
    } cases[] = {
        {std::nullopt, ClipFilters::none},
        {LibrarySelection::all(), ClipFilters::none},
        {LibrarySelection::pinned(), pinned},
        {LibrarySelection::ofKind(ClipKind::code), code},
        {LibrarySelection::app("org.gnome.TextEditor"), app},
        {LibrarySelection::collection(7), collection},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filters(c.selection), c.expected) << (c.selection ? c.selection->description().toStdString() : "none");
    }
    // Equality looks at the payload of the case only; descriptions differ with the payload.
    EXPECT_EQ(LibrarySelection::collection(7), LibrarySelection::collection(7));
    EXPECT_NE(LibrarySelection::collection(7), LibrarySelection::collection(8));
    EXPECT_NE(LibrarySelection::app("a"), LibrarySelection::app("b"));
    EXPECT_NE(LibrarySelection::collection(7).description(), LibrarySelection::collection(8).description());
}

TEST(LibraryPresenterTest, TitlesAndSubtitles) {
    const std::vector<SourceSummary> sources{{"org.named", "Named App", 2}, {"org.unnamed", std::nullopt, 1}};
    const std::vector<Collection> collections{{4, "Work", 3}};
    const struct {
        std::optional<LibrarySelection> selection;
        const char* title;
    } cases[] = {
        {std::nullopt, "All Clips"},
        {LibrarySelection::all(), "All Clips"},
        {LibrarySelection::pinned(), "Pinned"},
        {LibrarySelection::ofKind(ClipKind::richText), "Rich Text"},
        {LibrarySelection::ofKind(ClipKind::screenshot), "Screenshots"},
        {LibrarySelection::app("org.named"), "Named App"},
        {LibrarySelection::app("org.unnamed"), "org.unnamed"},
        {LibrarySelection::app("org.gone"), "org.gone"},
        {LibrarySelection::collection(4), "Work"},
        {LibrarySelection::collection(99), "Collection"},
    };
    for (const auto& c : cases) EXPECT_EQ(selectionTitle(c.selection, sources, collections), c.title);
    EXPECT_EQ(subtitle(0), "0 items");
    EXPECT_EQ(subtitle(1), "1 item");
    EXPECT_EQ(subtitle(2), "2 items");
}

TEST(LibraryPresenterTest, EmptyStatesFollowSelectionSearchAndMaccy) {
    using Action = EmptyState::Action;
    const QString everything = QStringLiteral("Anything you copy is captured here, encrypted on your computer.");
    const struct {
        std::optional<LibrarySelection> selection;
        bool maccy;
        QString title;
        QString message;
        Action action;
    } cases[] = {
        {std::nullopt, true, "Your library is empty", everything, Action::none},
        {LibrarySelection::all(), true, "Your library is empty", everything, Action::importFromMaccy},
        {LibrarySelection::all(), false, "Your library is empty", everything, Action::none},
        {LibrarySelection::pinned(), true, "No pinned clips",
         QStringLiteral("Favorite the things you reach for \u2014 they stay here and in the notch gallery."), Action::none},
        {LibrarySelection::ofKind(ClipKind::screenshot), false, "No screenshots yet",
         QStringLiteral("Capture a region and it\u2019s saved straight to your encrypted vault."), Action::captureScreenshot},
        {LibrarySelection::ofKind(ClipKind::richText), false, "No rich text yet", everything, Action::none},
        {LibrarySelection::ofKind(ClipKind::svg), false, "No svg yet", everything, Action::none},
        {LibrarySelection::ofKind(ClipKind::link), false, "No links yet", everything, Action::none},
        {LibrarySelection::app("x"), true, "Nothing from this app yet", everything, Action::none},
        {LibrarySelection::collection(1), true, "This collection is empty",
         "Right-click any clip and choose Add to Collection to file it here.", Action::none},
    };
    for (const auto& c : cases) {
        const EmptyState state = emptyState(c.selection, {}, c.maccy);
        EXPECT_FALSE(state.searchVariant);
        EXPECT_EQ(state.title, c.title);
        EXPECT_EQ(state.message, c.message) << c.title.toStdString();
        EXPECT_EQ(state.action, c.action) << c.title.toStdString();
    }
    EXPECT_EQ(emptyState(LibrarySelection::all(), {}, true).actionTitle, "Import from Maccy");
    EXPECT_EQ(emptyState(LibrarySelection::ofKind(ClipKind::screenshot), {}, false).actionTitle, "Capture Screenshot");
    const EmptyState search = emptyState(LibrarySelection::all(), QStringLiteral("zebra"), true);
    EXPECT_TRUE(search.searchVariant);
    EXPECT_TRUE(search.title.contains("zebra"));
    EXPECT_EQ(search.action, Action::none);
}

TEST(LibraryPresenterTest, InspectorPlaceholderCountsInTheRightNumber) {
    EXPECT_EQ(inspectorPlaceholder(0).title, "Choose a clip");
    EXPECT_EQ(inspectorPlaceholder(1).title, "1 clip selected");
    EXPECT_EQ(inspectorPlaceholder(3).title, "3 clips selected");
    EXPECT_EQ(inspectorPlaceholder(3).message, "Select a single clip to see its preview and source details.");
    EXPECT_EQ(inspectorPlaceholder(0).symbol, "square.on.square");
}

TEST(LibraryPresenterTest, ToolbarDeleteAndDropTexts) {
    EXPECT_FALSE(showsBulkActions(LibraryViewMode::grid, 3));
    EXPECT_FALSE(showsBulkActions(LibraryViewMode::list, 0));
    EXPECT_TRUE(showsBulkActions(LibraryViewMode::list, 1));
    // Delete asks before it takes more than one clip, or one scrolled out of view.
    EXPECT_EQ(deleteQuestion(0, false), std::nullopt);
    EXPECT_EQ(deleteQuestion(1, false), std::nullopt);
    EXPECT_EQ(deleteQuestion(2, false), (DeleteQuestion{"Delete 2 clips?", "They are removed from your vault."}));
    EXPECT_EQ(deleteQuestion(1, true),
              (DeleteQuestion{"Delete the selected clip?", "It is out of view. It is removed from your vault."}));
    EXPECT_EQ(deleteQuestion(3, true),
              (DeleteQuestion{"Delete 3 clips?", "Some are out of view. They are removed from your vault."}));
    EXPECT_EQ(pinnedToast(1), "Pinned 1 clip");
    EXPECT_EQ(pinnedToast(3), "Pinned 3 clips");
    EXPECT_EQ(filedToast(0), "Filed 0 clips");
    EXPECT_EQ(filedToast(2), "Filed 2 clips");
}

// After a delete the selection goes to the clip that followed the deleted ones (else the one
// before), never back to the top of the list.
TEST(LibraryPresenterTest, TheNeighbourOfDeletedClipsTakesTheSelection) {
    const auto list = [](std::initializer_list<std::int64_t> ids) {
        std::vector<Clip> clips;
        for (std::int64_t id : ids) {
            Clip clip;
            clip.id = id;
            clips.push_back(clip);
        }
        return clips;
    };
    struct Case {
        const char* name;
        std::vector<Clip> before, after;
        std::set<std::int64_t> gone;
        std::optional<std::int64_t> neighbour;
    };
    const Case cases[] = {
        {"one in the middle", list({1, 2, 3, 4}), list({1, 2, 4}), {3}, 4},
        {"the last one", list({1, 2, 3}), list({1, 2}), {3}, 2},
        {"the first one (a pinned favourite)", list({1, 2, 3}), list({2, 3}), {1}, 2},
        {"two apart: after the last of them", list({1, 2, 3, 4, 5}), list({1, 3, 5}), {2, 4}, 5},
        {"a run at the end: before it", list({1, 2, 3, 4}), list({1, 2}), {3, 4}, 2},
        {"the next one went meanwhile too", list({1, 2, 3, 4}), list({1, 4}), {2}, 4},
        {"a new clip came on top", list({1, 2}), list({9, 2}), {1}, 2},
        {"the only one", list({1}), list({}), {1}, std::nullopt},
        {"every old one went", list({1, 2}), list({9}), {1, 2}, std::nullopt},
        {"not listed before", list({1, 2}), list({1, 2}), {7}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(neighbourAfterRemoval(c.before, c.after, c.gone), c.neighbour) << c.name;
    }
}

TEST(LibraryPresenterTest, TypesRowsHaveTheirOwnGlyphs) {
    EXPECT_EQ(glyph(ClipKind::text), "textformat");
    EXPECT_EQ(glyph(ClipKind::richText), "textformat.size");
    EXPECT_EQ(glyph(ClipKind::svg), "square.on.circle");
    EXPECT_EQ(glyph(ClipKind::screenshot), "camera.viewfinder");
    EXPECT_EQ(glyph(ClipKind::code), "chevron.left.forwardslash.chevron.right");
}

TEST(LibraryPresenterTest, RowCaptionKeepsTheSeparatorWithoutAnApp) {
    const Timestamp now = std::chrono::system_clock::now();
    Clip clip;
    clip.capturedAt = now - std::chrono::minutes(5);
    EXPECT_EQ(rowCaption(clip, now), QStringLiteral("\u00B7 5m"));
    clip.sourceAppName = "Files";
    EXPECT_EQ(rowCaption(clip, now), QStringLiteral("Files \u00B7 5m"));
}

TEST(LibraryPresenterTest, SidebarRowsInOrderEachWithAKeyThatSurvivesReloads) {
    using Type = SidebarRow::Type;
    const auto describe = [](const std::vector<SidebarRow>& rows) {
        QStringList out;
        for (const SidebarRow& row : rows) out << row.key() + "=" + row.title + (row.badge ? QString::number(row.badge) : "");
        return out.join(", ");
    };
    QStringList types;
    for (ClipKind kind : ClipKinds::allCases) types << LibrarySelection::ofKind(kind).description() + "=" + label(kind);
    const QString library = "header|Library=Library, all=All Clips, pinned=Pinned, header|Types=Types, " + types.join(", ");
    const struct {
        std::vector<SourceSummary> sources;
        std::vector<Collection> collections;
        QString rest;  // after the Types rows
    } cases[] = {
        // After a lock: no Apps section, only the New Collection row under Collections.
        {{}, {}, "header|Collections=Collections, new=New Collection"},
        {{{"org.named", "Named", 3}, {"org.bare", std::nullopt, 1}},
         {{4, "Work", 0}, {9, "Home", 2}},
         "header|Apps=Apps, app(org.named)=Named3, app(org.bare)=org.bare1, header|Collections=Collections, "
         "collection(4)=Work, collection(9)=Home2, new=New Collection"},
    };
    for (const auto& c : cases) {
        const std::vector<SidebarRow> rows = sidebarRows(c.sources, c.collections);
        EXPECT_EQ(describe(rows), library + ", " + c.rest);
        EXPECT_EQ(rows.front().type, Type::header);
        EXPECT_EQ(rows.back().type, Type::newCollection);
        EXPECT_FALSE(rows.back().selection.has_value());
    }
    // The same lists give the same rows; a count that changes keeps the row's key.
    const auto before = sidebarRows({}, {{4, "Work", 0}});
    const auto after = sidebarRows({}, {{4, "Work", 5}});
    EXPECT_EQ(before, sidebarRows({}, {{4, "Work", 0}}));
    EXPECT_EQ(before[before.size() - 2].key(), after[after.size() - 2].key());
    EXPECT_NE(before[before.size() - 2], after[after.size() - 2]);
    const SidebarRow pinned = before[2];
    EXPECT_EQ(pinned.symbol, "star.fill");
    EXPECT_EQ(pinned.tint, Theme::pinned());
}

TEST(LibraryPresenterTest, DropTargetLookFollowsTheTargetingAndNeverScalesUnderReduceMotion) {
    const struct {
        const char* pose;
        qreal level;
        bool reduceMotion;
        DropTargetLook expected;
    } cases[] = {
        {"at rest", 0, false, {1, 0, 0}},
        {"halfway", 0.5, false, {1.06, 0.5, 0.08}},
        {"targeted", 1, false, {1.12, 1, 0.16}},
        {"overshooting", 1.1, false, {1 + 0.12 * 1.1, 1, 0.16}},
        {"reduce motion, targeted", 1, true, {1, 1, 0.16}},
        {"reduce motion, at rest", 0, true, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        const DropTargetLook look = dropTargetLook(c.level, c.reduceMotion);
        EXPECT_DOUBLE_EQ(look.symbolScale, c.expected.symbolScale) << c.pose;
        EXPECT_DOUBLE_EQ(look.accent, c.expected.accent) << c.pose;
        EXPECT_DOUBLE_EQ(look.background, c.expected.background) << c.pose;
    }
}

std::vector<QString> titles(const std::vector<MenuEntry>& entries) {
    std::vector<QString> out;
    for (const MenuEntry& entry : entries) out.push_back(entry.type == MenuEntry::Type::divider ? "—" : entry.title);
    return out;
}

TEST(LibraryPresenterTest, RowMenuOffersTransformsForTextKindsOnly) {
    const std::vector<Collection> none;
    for (ClipKind kind : ClipKinds::allCases) {
        Clip clip;
        clip.kind = kind;
        const auto menu = rowMenu(clip, none);
        const bool transforms = kind == ClipKind::text || kind == ClipKind::richText || kind == ClipKind::link ||
                                kind == ClipKind::code;
        std::vector<QString> expected{"Paste", "Copy", "Favorite"};
        if (transforms) expected.push_back("Transform & Paste");
        expected.insert(expected.end(), {"Add to Collection", "—", "Delete"});
        EXPECT_EQ(titles(menu), expected) << rawValue(kind);
        if (transforms) {
            EXPECT_EQ(menu[3].children.size(), Transforms::allCases.size());
        }
        EXPECT_TRUE(menu.back().destructive);
        EXPECT_EQ(menu.back().symbol, "trash");
    }
}

TEST(LibraryPresenterTest, RowMenuFavouriteAndCollections) {
    Clip pinned;
    pinned.kind = ClipKind::image;
    pinned.pinned = true;
    const auto menu = rowMenu(pinned, {{1, "Work", 0}, {2, "Home", 5}});
    EXPECT_EQ(menu[2].title, "Unfavorite");
    EXPECT_EQ(menu[2].symbol, "star.slash");
    EXPECT_EQ(titles(menu[3].children), (std::vector<QString>{"None", "—", "Work", "Home"}));
    EXPECT_FALSE(menu[3].children[0].collectionID.has_value());
    EXPECT_EQ(menu[3].children[3].collectionID, 2);
    EXPECT_EQ(titles(collectionItems({})), std::vector<QString>{"None"});
}

}  // namespace
}  // namespace tovra
