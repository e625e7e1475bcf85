#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "tests/support/ScopedIcuDefaults.h"
#include "ui/launcher/LauncherText.h"

namespace tovra {
namespace {

using namespace LauncherText;
using namespace std::chrono_literals;

TEST(LauncherTextTest, CategoryBarListsAllThenTheNineCategoriesWithTheChosenOneSelected) {
    const std::vector<std::pair<QString, QString>> expected{
        {"All", "square.grid.2x2"},    {"Text", "textformat"},   {"Links", "globe"},
        {"Emails", "envelope"},        {"Colors", "paintpalette.fill"}, {"Images", "photo.fill"},
        {"Videos", "video"},           {"Code", "chevron.left.forwardslash.chevron.right"},
        {"Screenshots", "camera.viewfinder"}, {"Files", "doc.fill"}};
    const auto all = categoryChips(std::nullopt);
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].title, expected[i].first);
        EXPECT_EQ(all[i].icon, expected[i].second);
        EXPECT_EQ(all[i].selected, i == 0);
    }
    const auto code = categoryChips(SmartCategory::code);
    for (const auto& chip : code) EXPECT_EQ(chip.selected, chip.title == "Code") << chip.title.toStdString();
}

TEST(LauncherTextTest, CategoryCycleWrapsAroundItsTenEntries) {
    std::optional<SmartCategory> category;
    std::vector<std::optional<SmartCategory>> forward;
    for (int i = 0; i < 10; ++i) forward.push_back(category = cycledCategory(category, +1));
    EXPECT_EQ(forward.front(), SmartCategory::text);
    EXPECT_EQ(forward[8], SmartCategory::files);
    EXPECT_EQ(forward.back(), std::nullopt) << "right from files is all";
    EXPECT_EQ(cycledCategory(std::nullopt, -1), SmartCategory::files);
    EXPECT_EQ(cycledCategory(SmartCategory::text, -1), std::nullopt);
    EXPECT_EQ(cycledCategory(SmartCategory::emails, +13), SmartCategory::videos);
}

TEST(LauncherTextTest, HintsFollowTheModeAndTheCountHidesWhenEmpty) {
    EXPECT_EQ(hints(false), (std::vector<Hint>{{"\u2191\u2193", "Navigate"},
                                               {"\u23CE", "Paste"},
                                               {"Ctrl+1\u20139", "Quick paste"},
                                               {"Ctrl+P", "Pin"},
                                               {"Ctrl+K", "Actions"}}));
    EXPECT_EQ(hints(true), (std::vector<Hint>{{"\u2191\u2193", "Navigate"}, {"\u23CE", "Paste"}, {";", "Snippets"}}));
    EXPECT_EQ(countText(0), "");
    EXPECT_EQ(countText(1000), "1000");
}

TEST(LauncherTextTest, EmptyStatesByModeAndQuery) {
    struct Row {
        bool snippets, queryEmpty;
        EmptyState expected;
    };
    for (const Row& row : {
             Row{true, false, {"text.badge.plus", "No snippets \u2014 add them in Settings \u25B8 Snippets"}},
             Row{false, true, {"magnifyingglass", "Start typing to search \u2014 or \u201C;\u201D for snippets"}},
             Row{false, false, {"tray", "No matches"}},
         })
        EXPECT_EQ(emptyState(row.snippets, row.queryEmpty), row.expected) << row.snippets << row.queryEmpty;
}

TEST(LauncherTextTest, HeadersAppearAtEveryLabelChangeAndAreNotGrouped) {
    test::ScopedIcuDefaults icu("en_US", "UTC");
    const Timestamp now = std::chrono::sys_days{std::chrono::year{2026} / 3 / 10} + 12h;
    auto clip = [](bool pinned, Timestamp at) {
        Clip c;
        c.pinned = pinned;
        c.capturedAt = at;
        return c;
    };
    const std::vector<Clip> clips{clip(true, now - 100h), clip(false, now - 1h), clip(false, now - 2h),
                                  clip(false, now - 24h), clip(true, now), clip(false, now - 24h * 40)};
    const auto headers = sectionHeaders(clips, now, Calendar{"UTC"});
    const std::vector<std::optional<QString>> expected{"PINNED", "TODAY", std::nullopt, "YESTERDAY", "PINNED",
                                                       "JAN 29, 2026"};
    ASSERT_EQ(headers.size(), expected.size());
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(headers[i], expected[i]) << i;
    ASSERT_TRUE(headers[5].has_value());
    EXPECT_TRUE(headers[5]->contains("2026")) << headers[5]->toStdString();
    std::vector<Clip> today{clip(false, now - 1h)};
    EXPECT_EQ(sectionHeaders(today, now, Calendar{"UTC"}).front(), "TODAY");
}

TEST(LauncherTextTest, HeadersBreakAtEveryLocalMidnightAlsoAcrossClockChanges) {
    // Clips every 20 minutes, newest first, over days where the clocks change (at 02:00, at
    // midnight itself, and a day a zone skipped), and a few out of order.
    struct Row {
        const char* zone;
        int year, month, day;  // the odd day
    };
    for (const Row& row : {Row{"Europe/Berlin", 2026, 3, 29}, Row{"Europe/Berlin", 2026, 10, 25},
                           Row{"America/Sao_Paulo", 2018, 11, 4}, Row{"America/Sao_Paulo", 2019, 2, 17},
                           Row{"Pacific/Apia", 2011, 12, 30}, Row{"UTC", 2026, 3, 10}}) {
        SCOPED_TRACE(std::string(row.zone) + " " + std::to_string(row.day));
        const QTimeZone zone(row.zone);
        ASSERT_TRUE(zone.isValid());
        const Timestamp middle = std::chrono::sys_days{std::chrono::year{row.year} / row.month / row.day};
        std::vector<Clip> clips;
        for (int step = 0; step < 3 * 72; ++step) {
            Clip clip;
            clip.capturedAt = middle + 36h - std::chrono::minutes(20 * step);
            clips.push_back(clip);
        }
        std::swap(clips[10], clips[150]);
        clips[40].pinned = true;
        const auto localDay = [&](const Clip& clip) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clip.capturedAt.time_since_epoch()).count();
            return QDateTime::fromMSecsSinceEpoch(ms, zone).date();
        };
        const std::vector<bool> breaks = SectionLabels(Calendar{row.zone}).breaks(clips);
        ASSERT_EQ(breaks.size(), clips.size());
        for (std::size_t i = 0; i < clips.size(); ++i) {
            const bool expected = i == 0 || clips[i].pinned != clips[i - 1].pinned ||
                                  (!clips[i].pinned && localDay(clips[i]) != localDay(clips[i - 1]));
            EXPECT_EQ(breaks[i], expected) << i << " " << localDay(clips[i]).toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(LauncherTextTest, MetaLineNamesTheApplicationOrTheKind) {
    test::ScopedIcuDefaults icu("en_US", "UTC");
    Clip clip;
    clip.kind = ClipKind::link;
    EXPECT_TRUE(metaLine(clip).startsWith("Links \u00B7 ")) << metaLine(clip).toStdString();
    clip.sourceAppName = "Firefox";
    EXPECT_TRUE(metaLine(clip).startsWith("Firefox \u00B7 "));
    EXPECT_FALSE(metaLine(clip).contains("1970")) << "time only";
}

TEST(LauncherTextTest, SnippetsMatchKeywordPrefixOrTitleIgnoringCase) {
    const std::vector<Snippet> snippets{{1, "addr", "Home address", "1 Main St", {}},
                                        {2, "sig", "Signature", "Best", {}},
                                        {3, "Adios", "", "Bye", {}},
                                        {4, "x", "Bad address", "?", {}}};
    auto ids = [](const std::vector<Snippet>& list) {
        std::vector<std::int64_t> out;
        for (const auto& s : list) out.push_back(s.id);
        return out;
    };
    EXPECT_EQ(ids(matchingSnippets(snippets, ";")), (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(ids(matchingSnippets(snippets, ";AD")), (std::vector<std::int64_t>{1, 3, 4}));
    EXPECT_EQ(ids(matchingSnippets(snippets, ";dress")), (std::vector<std::int64_t>{1, 4})) << "title contains";
    EXPECT_EQ(ids(matchingSnippets(snippets, ";dios")), (std::vector<std::int64_t>{})) << "keyword must be a prefix";
    EXPECT_EQ(ids(matchingSnippets(snippets, ";zz")), (std::vector<std::int64_t>{}));
}

TEST(LauncherTextTest, PaletteRowsPerKind) {
    const std::vector<QString> fixed{"Paste", "Paste as Plain Text", "Copy", "Quick Look", "Favorite"};
    for (ClipKind kind : ClipKinds::allCases) {
        Clip clip;
        clip.kind = kind;
        const auto rows = paletteRows(clip);
        const bool textLike = kind == ClipKind::text || kind == ClipKind::richText || kind == ClipKind::link ||
                              kind == ClipKind::email || kind == ClipKind::code;
        ASSERT_EQ(rows.size(), textLike ? 18u : 6u) << static_cast<int>(kind);
        for (std::size_t i = 0; i < fixed.size(); ++i) EXPECT_EQ(rows[i].title, fixed[i]);
        EXPECT_EQ(rows.back().title, "Delete");
        EXPECT_EQ(rows.back().icon, "trash");
        EXPECT_TRUE(rows.back().danger);
        if (!textLike) continue;
        for (std::size_t t = 0; t < Transforms::allCases.size(); ++t) {
            const auto& row = rows[5 + t];
            EXPECT_EQ(row.transform, Transforms::allCases[t]);
            EXPECT_EQ(row.icon, "wand.and.stars");
            EXPECT_FALSE(row.danger);
        }
        EXPECT_EQ(rows[5].title, "Transform \u00B7 UPPERCASE");
        EXPECT_EQ(rows[14].title, "Transform \u00B7 Pretty-print JSON");
    }
    Clip pinned;
    pinned.pinned = true;
    EXPECT_EQ(paletteRows(pinned)[4].title, "Unfavorite");
    EXPECT_EQ(paletteRows(pinned)[4].icon, "star.slash");
    EXPECT_EQ(paletteRows(Clip{})[4].icon, "star");
    const std::vector<QString> icons{"doc.on.clipboard", "textformat", "square.on.square", "eye"};
    for (std::size_t i = 0; i < icons.size(); ++i) EXPECT_EQ(paletteRows(Clip{})[i].icon, icons[i]);
    // The rows that have a launcher key name it as the launcher takes it.
    const auto rows = paletteRows(Clip{});
    const std::vector<QString> keys{"", "", "", "Ctrl+Y", "Ctrl+P"};
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(rows[i].keyHint, keys[i]) << rows[i].title.toStdString();
    EXPECT_EQ(rows[5].keyHint, "") << "the transforms have none";
    EXPECT_EQ(rows.back().keyHint, "Ctrl+Del");
}

}  // namespace
}  // namespace tovra
