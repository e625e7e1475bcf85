/*
 * Checks how stored clips are listed, searched, filtered, previewed and counted. recent,
 * recentPassing, search and clipsAmong must agree on one order: pinned clips first, then the later
 * capture time, then the higher id. Many tests therefore store clips with chosen times and compare
 * lists of ids, or compare one way of listing with another. A list can also be stopped by a
 * ReadInterrupt, or hand over its first clips early through a ListHead. Splitting a query and
 * building a preview are static functions, tested without a vault on values made in memory.
 */
#include <map>

#include "tests/database/BusyConnection.h"
#include "tests/vault/VaultFixture.h"
#include "database/DatabaseError.h"

#include <sqlite3.h>

namespace tovra {
namespace {

using namespace test;

// Keeps the order of the clips, so comparing the result checks the sorting as well as which clips
// were found.
std::vector<std::int64_t> ids(const std::vector<Clip>& clips) {
    std::vector<std::int64_t> result;
    for (const auto& c : clips) result.push_back(c.id);
    return result;
}

TEST_F(VaultTest, RecentOrdersPinnedFirstThenNewestThenHigherId) {
    auto lastWeek = vault().insert(draft({text("old")}, ClipKind::text, at(1'000)), false, std::nullopt);
    auto a = vault().insert(draft({text("a")}, ClipKind::text, at(5'000)), false, std::nullopt);
    auto b = vault().insert(draft({text("b")}, ClipKind::text, at(5'000)), false, std::nullopt);
    auto newest = vault().insert(draft({text("new")}, ClipKind::text, at(9'000)), false, std::nullopt);
    vault().setPinned(lastWeek, true);
    // The oldest clip leads because it is pinned. a and b share the time 5,000, so b comes first
    // by its higher id.
    EXPECT_EQ(ids(vault().recent(ClipFilters::none, 100)), (std::vector<std::int64_t>{lastWeek, newest, b, a}));
    // The limit cuts the sorted list, so the pinned clip takes one of the two places.
    EXPECT_EQ(ids(vault().recent(ClipFilters::none, 2)), (std::vector<std::int64_t>{lastWeek, newest}));
    // The first list after opening, read without caching its pages, is the same list.
    EXPECT_EQ(vault().recentPassing(100), vault().recent(ClipFilters::none, 100));
    EXPECT_EQ(ids(vault().recentPassing(2)), (std::vector<std::int64_t>{lastWeek, newest}));
    EXPECT_TRUE(vault().recent(ClipFilters::none, 0).empty());
}

// Rows are read newest id first for speed, and the first list after opening walks ranges of
// ids at once; a clip stored later with an older time (an import) still takes its place by
// time, in the whole list and under any limit, listed, searched or walked in any number of ranges.
TEST_F(VaultTest, AClipStoredLaterWithAnOlderTimeTakesItsPlaceByTime) {
    const auto middle = vault().insert(draft({text("note middle")}, ClipKind::text, at(5'000)), false, std::nullopt);
    const auto newest = vault().insert(draft({text("note newest")}, ClipKind::text, at(9'000)), false, std::nullopt);
    const auto imported = vault().insert(draft({text("note imported")}, ClipKind::text, at(1'000)), false, std::nullopt);
    const auto tie = vault().insert(draft({text("note tie")}, ClipKind::text, at(5'000)), false, std::nullopt);
    const auto pinned = vault().insert(draft({text("note pinned")}, ClipKind::text, at(500)), false, std::nullopt);
    vault().setPinned(pinned, true);
    // The times in this order are 500 (pinned), 9,000, 5,000, 5,000 and 1,000. tie was stored
    // after middle, so its higher id puts it first of the two.
    const std::vector<std::int64_t> order{pinned, newest, tie, middle, imported};
    for (std::int64_t limit : {1, 2, 3, 5, 10}) {
        // The first entries of order, as many as the limit allows. The limit of 10 is above the
        // five clips, and min keeps the end iterator inside the vector.
        const std::vector<std::int64_t> expected(order.begin(),
                                                 order.begin() + std::min<std::int64_t>(limit, std::ssize(order)));
        EXPECT_EQ(ids(vault().recent(ClipFilters::none, limit)), expected) << "limit " << limit;
        EXPECT_EQ(ids(vault().search("note", ClipFilters::none, limit)), expected) << "limit " << limit;
        // Nine ranges are more than there are clips to share out, and one range is the undivided
        // walk; the list must be the same for each number.
        for (int ranges : {1, 2, 3, 5, 9}) {
            EXPECT_EQ(vault().recentPassing(limit, ranges), vault().recent(ClipFilters::none, limit))
                << "limit " << limit << ", " << ranges << " ranges";
        }
    }
    // With clips deleted, the ranges still cover every id between the first and the last.
    vault().deleteMany({middle, newest});
    EXPECT_EQ(ids(vault().recentPassing(10, 3)), (std::vector<std::int64_t>{pinned, tie, imported}));
}

TEST_F(VaultTest, MakeClipCarriesTheStoredFields) {
    auto collection = vault().createCollection("Work");
    auto id = vault().insert(draft({text("body")}, ClipKind::code, at(1'234), "com.example.ide", "IDE"), true, at(9'999));
    vault().assign(id, collection);
    auto clips = vault().recent(ClipFilters::none, 10);
    ASSERT_EQ(clips.size(), 1u);
    // In member order: false is the pin, true is the flag passed to insert, and 4 is the size of
    // "body" in bytes.
    Clip expected{id, uuidOf(id), ClipKind::code, "com.example.ide", "IDE", at(1'234), false, true, collection, 4, "body", std::nullopt};
    EXPECT_EQ(clips[0], expected);

    // A kind text that names no kind reads as text with the generic label.
    vault_->dbPool()->write([](Connection& c) {
        // Two statements in one call. With the representations gone there is no text left to
        // preview, so the label shows what kind the clip was read as.
        c.execute("UPDATE clip SET kind = 'hologram'; DELETE FROM representation");
    });
    clips = vault().recent(ClipFilters::none, 10);
    EXPECT_EQ(clips[0].kind, ClipKind::text);
    EXPECT_EQ(clips[0].preview, "Clipboard item");
}

// Fixture for the filter tests: four clips that share the word alpha, captured at 100, 200, 300
// and 400. Two are pinned, two are code and one is in a collection, so each filter picks a
// different part. Unfiltered, the order is pinnedText (300), pinnedCode (100), filed (400), code
// (200).
class FilteredVaultTest : public VaultTest {
protected:
    // The base class is constructed first and has opened the vault by now, so vault() can be used
    // in this body.
    FilteredVaultTest() {
        work = vault().createCollection("Work");
        pinnedCode = vault().insert(draft({text("alpha code")}, ClipKind::code, at(100), "com.ide", "IDE"), false, std::nullopt);
        code = vault().insert(draft({text("alpha code two")}, ClipKind::code, at(200), "com.ide", "IDE"), false, std::nullopt);
        pinnedText = vault().insert(draft({text("alpha text")}, ClipKind::text, at(300), "com.notes", "Notes"), false, std::nullopt);
        filed = vault().insert(draft({text("alpha filed")}, ClipKind::text, at(400)), false, std::nullopt);
        vault().setPinnedMany({pinnedCode, pinnedText}, true);
        vault().assign(filed, work);
    }
    // The ids of the collection and the four clips, without a value until the constructor's body
    // assigns them.
    std::int64_t work, pinnedCode, code, pinnedText, filed;
};

TEST_F(FilteredVaultTest, FiltersCombineWithAndInRecentAndSearch) {
    ClipFilters pinnedCodeOnly;
    pinnedCodeOnly.kind = ClipKind::code;
    pinnedCodeOnly.pinnedOnly = true;
    ClipFilters ide;
    ide.sourceBundleID = "com.ide";
    ClipFilters inWork;
    inWork.collectionID = work;
    ClipFilters emptyBundle;
    // An empty string is a value, unlike an unset filter: it asks for clips whose source is the
    // empty string, and none of the four matches.
    emptyBundle.sourceBundleID = "";
    ClipFilters pinned;
    pinned.pinnedOnly = true;
    struct Case {
        const char* name;
        ClipFilters filters;
        std::vector<std::int64_t> expected;
    };
    // Each expected list is the first one with clips left out, since a filter must not change the
    // order of those that remain.
    const Case cases[] = {
        {"none", ClipFilters::none, {pinnedText, pinnedCode, filed, code}},
        {"pinned code", pinnedCodeOnly, {pinnedCode}},
        {"source", ide, {pinnedCode, code}},
        {"collection", inWork, {filed}},
        {"empty bundle id still filters", emptyBundle, {}},
        {"pinned", pinned, {pinnedText, pinnedCode}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ids(vault().recent(c.filters, 100)), c.expected) << c.name;
        // The word is in the text of all four clips, so the search itself leaves none out and the
        // filters alone decide the result.
        EXPECT_EQ(ids(vault().search("alpha", c.filters, 100)), c.expected) << c.name;
    }
}

TEST_F(FilteredVaultTest, BlankQueryListsLikeRecent) {
    ClipFilters pinned;
    pinned.pinnedOnly = true;
    // A query of nothing but white space still obeys the filter and the limit: two clips are
    // pinned and one is returned.
    EXPECT_EQ(vault().search(" \n\t ", pinned, 1), vault().recent(pinned, 1));
    EXPECT_EQ(vault().search("", ClipFilters::none, 100), vault().recent(ClipFilters::none, 100));
}

TEST_F(VaultTest, SearchMatchesTokenPrefixesOrTheApplicationName) {
    auto world = vault().insert(draft({text("Hello world")}), false, std::nullopt);
    auto wor = vault().insert(draft({text("hello wor")}), false, std::nullopt);
    // Neither this clip's text nor the next one's holds foo or bang, so the hits on those words
    // come from the source and not from the text.
    auto foobar = vault().insert(draft({text("nothing here")}, ClipKind::text, at(1), "com.foo", "Foobar"), false, std::nullopt);
    auto bangs = vault().insert(draft({text("quiet")}, ClipKind::text, at(1), "com.bang", "Bang!!!"), false, std::nullopt);
    // run is a prefix of both runners and running, so a prefix match is enough to find this clip.
    auto stemmed = vault().insert(draft({text("the runners were running")}), false, std::nullopt);
    auto rich = vault().insert(draft({rep("public.rtf", bytesOf("{\\rtf1 caf\\'e9 cr\\'e8me}"))}, ClipKind::richText),
                               false, std::nullopt);
    struct Case {
        const char* query;
        std::vector<std::int64_t> expected;
    };
    // Words may come in any order, but each must match the start of some word: "hello wor" finds
    // both clips, while "world hello" leaves out the one that has only wor. "!!!" holds no word
    // and finds nothing, although one application name contains it.
    const Case cases[] = {
        {"hello wor", {wor, world}},
        {"wor hello", {wor, world}},
        {"world hello", {world}},
        {"Hello, WOR", {wor, world}},
        {"FOO", {foobar}},
        {"!!!", {}},
        {"run", {stemmed}},
        {"cafe", {rich}},  // unicode61 folds the accent
        {"creme caf", {rich}},
        {"bang", {bangs}},
    };
    // Asked of given clips (those just stored), the search finds the same among them.
    const std::vector<std::int64_t> all{world, wor, foobar, bangs, stemmed, rich};
    for (const auto& c : cases) {
        EXPECT_EQ(ids(vault().search(c.query, ClipFilters::none, 100)), c.expected) << c.query;
        EXPECT_EQ(ids(vault().clipsAmong(all, c.query)), c.expected) << c.query;
        // The expected answer narrowed to two clips. copy_if keeps the order of the full answer,
        // so the order in which the two ids are passed must not show in the result.
        std::vector<std::int64_t> few;
        std::copy_if(c.expected.begin(), c.expected.end(), std::back_inserter(few),
                     [&](std::int64_t id) { return id == foobar || id == wor; });
        EXPECT_EQ(ids(vault().clipsAmong({foobar, wor}, c.query)), few) << c.query;
    }
}

// Clips asked for by id come in the list's order, whatever the order asked; ids the vault no
// longer holds are left out.
TEST_F(VaultTest, ClipsAmongIdsComeInTheListsOrder) {
    const auto old = vault().insert(draft({text("old")}, ClipKind::text, at(1'000)), false, std::nullopt);
    const auto a = vault().insert(draft({text("a")}, ClipKind::text, at(5'000)), false, std::nullopt);
    const auto b = vault().insert(draft({text("b")}, ClipKind::text, at(5'000)), false, std::nullopt);
    const auto gone = vault().insert(draft({text("gone")}, ClipKind::text, at(6'000)), false, std::nullopt);
    vault().setPinned(old, true);
    vault().deleteClip(gone);
    // gone is asked for although it was deleted, and the ids are not in the list's order. The
    // result must still be old, b, a, and a blank query must narrow nothing.
    EXPECT_EQ(vault().clipsAmong({a, gone, old, b}), vault().recent(ClipFilters::none, 100));
    EXPECT_EQ(vault().clipsAmong({a, gone, old, b}, " \n "), vault().recent(ClipFilters::none, 100));
    EXPECT_TRUE(vault().clipsAmong({}).empty());
    EXPECT_TRUE(vault().clipsAmong({gone}).empty());
}

// A list nobody waits for any more is stopped by its interrupt: both kinds of list throw
// SQLITE_INTERRUPT, and a list with an interrupt nobody used answers in full.
TEST_F(VaultTest, InterruptedListsStop) {
    for (int i = 0; i < 3; ++i) vault().insert(draft({text("hello " + std::to_string(i))}), false, std::nullopt);
    // Turns the outcome of a list into a number: the result code of the DatabaseError, or 0 when
    // the list returned normally.
    auto code = [](auto&& list) {
        try {
            list();
        } catch (const DatabaseError& e) {
            return e.resultCode();
        }
        return 0;
    };
    ReadInterrupt stopped;
    // Interrupted before any list begins, so the request must last until a read starts. The same
    // object then stops three lists in turn, so stopping one does not use it up.
    stopped.interrupt();
    EXPECT_EQ(code([&] { vault().recent(ClipFilters::none, 100, &stopped); }), SQLITE_INTERRUPT);
    EXPECT_EQ(code([&] { vault().search("hello", ClipFilters::none, 100, &stopped); }), SQLITE_INTERRUPT);
    EXPECT_EQ(code([&] { vault().search("  ", ClipFilters::none, 100, &stopped); }), SQLITE_INTERRUPT);
    ReadInterrupt unused;
    EXPECT_EQ(vault().search("hello", ClipFilters::none, 100, &unused).size(), 3u);
    EXPECT_EQ(vault().recent(ClipFilters::none, 100, &unused).size(), 3u);
}

// A list's head is handed over before the rest, and is the start of the list returned; a
// list no longer than the head is only returned.
TEST_F(VaultTest, AListsHeadComesFirstAndStartsTheWholeList) {
    for (int i = 0; i < 5; ++i) {
        vault().insert(draft({text("note " + std::to_string(i))}, ClipKind::text, at(1'000 + i)), false, std::nullopt);
    }
    // delivered is the size of the head expected. Of the five clips, a head of 4 is shorter than
    // the list and is handed over, while a head of 5 would be the entire list, so the callback is
    // not called.
    struct Case {
        const char* query;
        std::size_t count;
        std::size_t delivered;  // 0: not handed over
    };
    for (const Case& c : {Case{"", 2, 2}, Case{"note", 2, 2}, Case{"note", 4, 4}, Case{"note", 5, 0}, Case{"", 9, 0},
                          Case{"nothing", 1, 0}}) {
        std::vector<std::vector<Clip>> heads;
        // The callback copies the clips, as it is given only a reference. Collecting the heads in
        // a vector lets the test see that there was exactly one call.
        const Vault::ListHead head{c.count, [&](const std::vector<Clip>& clips, const Vault::ReadScope&) { heads.push_back(clips); }};
        const std::vector<Clip> whole = vault().search(c.query, ClipFilters::none, 100, nullptr, &head);
        EXPECT_EQ(ids(whole), ids(vault().search(c.query, ClipFilters::none, 100))) << c.query << c.count;
        if (c.delivered == 0) {
            EXPECT_TRUE(heads.empty()) << c.query << c.count;
            continue;
        }
        ASSERT_EQ(heads.size(), 1u) << c.query << c.count;
        // Compares whole clips, previews included, so an early clip may not differ from its later
        // form in the returned list.
        EXPECT_EQ(heads[0], std::vector<Clip>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.delivered)))
            << c.query << c.count;
    }
}

// What a head's callback reads of the vault goes through the read it runs in, which holds its
// reader meanwhile: with every other reader held elsewhere it still answers, from the same
// snapshot as the list.
TEST_F(VaultTest, AHeadReadsPayloadsThroughItsOwnRead) {
    std::vector<std::int64_t> stored;
    for (int i = 0; i < 4; ++i) {
        const std::string body = "note " + std::to_string(i);
        stored.push_back(vault().insert(draft({text(body)}, ClipKind::text, at(1'000 + i)), false, std::nullopt));
    }
    std::vector<std::unique_ptr<BusyConnection>> others;
    // Four readers are held here and the list takes the fifth. A callback that went back to the
    // vault for a reader would find none free, so it has to use the ReadScope it is given.
    for (int i = 0; i < 4; ++i) {  // the pool has five readers
        others.push_back(std::make_unique<BusyConnection>([&](const auto& body) { vault().dbPool()->read(body); }));
    }
    std::vector<std::optional<TextPrefix>> texts;
    const Vault::ListHead head{2, [&](const std::vector<Clip>& clips, const Vault::ReadScope& read) {
                                   for (const Clip& clip : clips) texts.push_back(read.primaryTextPrefix(clip.id, 100));
                               }};
    for (const std::string query : {"", "note"}) {
        // Emptied for each query, so that the texts compared below come from one head only.
        texts.clear();
        EXPECT_EQ(vault().search(query, ClipFilters::none, 100, nullptr, &head).size(), 4u);
        // The newest two clips, newest first. Each text is shorter than the 100 bytes asked for,
        // so it comes back whole.
        EXPECT_EQ(texts, (std::vector<std::optional<TextPrefix>>{TextPrefix{"note 3"}, TextPrefix{"note 2"}})) << query;
    }
}

// The newest clips' head is the start of the same list whatever orders or narrows it: pinned
// first, a tie of times by id, a kind filter, and a limit at, below or above the head.
TEST_F(VaultTest, TheNewestClipsHeadStartsTheListAsOrderedFilteredAndLimited) {
    const auto old = vault().insert(draft({text("old")}, ClipKind::text, at(1'000)), false, std::nullopt);
    vault().insert(draft({text("tie one")}, ClipKind::text, at(5'000)), false, std::nullopt);
    vault().insert(draft({text("tie two")}, ClipKind::text, at(5'000)), false, std::nullopt);
    vault().insert(draft({text("int x = 1;")}, ClipKind::code, at(6'000)), false, std::nullopt);
    vault().insert(draft({text("new")}, ClipKind::text, at(9'000)), false, std::nullopt);
    vault().setPinned(old, true);
    // Leaves four of the five clips: old, new, tie two, tie one. A head of 3 is therefore handed
    // over, while a head of 4 is already the whole list.
    ClipFilters texts;
    texts.kind = ClipKind::text;
    struct Case {
        ClipFilters filters;
        std::int64_t limit;
        std::size_t count;
        std::size_t delivered;  // 0: not handed over
    };
    // What counts is the length of the list after the limit: with a limit of 3, a head of 2 is
    // handed over and a head of 3 is not, though five clips are stored.
    for (const Case& c : {Case{ClipFilters::none, 100, 3, 3}, Case{texts, 100, 3, 3}, Case{texts, 100, 4, 0},
                          Case{ClipFilters::none, 3, 2, 2}, Case{ClipFilters::none, 3, 3, 0},
                          Case{ClipFilters::none, 2, 3, 0}}) {
        const std::string name = "limit " + std::to_string(c.limit) + " head " + std::to_string(c.count);
        std::vector<std::vector<Clip>> heads;
        const Vault::ListHead head{c.count, [&](const std::vector<Clip>& clips, const Vault::ReadScope&) { heads.push_back(clips); }};
        const std::vector<Clip> whole = vault().recent(c.filters, c.limit, nullptr, &head);
        // Asking for a head must not change the list that is returned.
        EXPECT_EQ(whole, vault().recent(c.filters, c.limit)) << name;
        if (c.delivered == 0) {
            EXPECT_TRUE(heads.empty()) << name;
            continue;
        }
        ASSERT_EQ(heads.size(), 1u) << name;
        EXPECT_EQ(heads[0], std::vector<Clip>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.delivered)))
            << name;
    }
    EXPECT_EQ(vault().recent(ClipFilters::none, 100).front().id, old);
}

TEST_F(VaultTest, AnyQueryTextIsSafe) {
    auto hello = vault().insert(draft({text("hello and goodbye")}), false, std::nullopt);
    std::string invalidUtf8 = "hel\xff\xfe";
    std::string controls = std::string("hello\x01\x02\x1b[0m", 10);
    // Quotes, operators and keywords of the full-text query language, very long input, and a
    // string with a NUL inside, which is kept because its length of 6 is given. The outcome that
    // matters here is that none of them makes the search throw.
    const std::string queries[] = {
        "\"hello",     "hello\"",   "'hello'",         "hello AND",  "AND",        "OR hello",  "NOT hello",
        "NEAR(hello)", "hello*",    "*",               "-hello",     "hello -",    "(hello",    "hello)",
        "{hello}",     "^hello",    "text:hello",      "hello + +",  "\\",         "%_%",       invalidUtf8,
        controls,      std::string(10'000, 'h'),      std::string(5'000, '('),      "\xe2\x80\xa6", "\xf0\x9f\x98\x80",
        std::string("hel\0lo", 6)};
    // The failure message is cut to 40 bytes, since two of the queries are thousands of bytes
    // long.
    for (const auto& q : queries) {
        std::vector<Clip> found;
        EXPECT_NO_THROW(found = vault().search(q, ClipFilters::none, 10)) << q.substr(0, 40);
    }
    // Operators are taken as plain words. NEAR(hello) asks for near and hello, and the text has no
    // near, so nothing is found. hello AND asks for hello and and, and the text has both.
    EXPECT_EQ(ids(vault().search("\"hello", ClipFilters::none, 10)), std::vector<std::int64_t>{hello});
    EXPECT_EQ(ids(vault().search("NEAR(hello)", ClipFilters::none, 10)), std::vector<std::int64_t>{});
    EXPECT_EQ(ids(vault().search("hello AND", ClipFilters::none, 10)), std::vector<std::int64_t>{hello});
}

TEST(PrefixPattern, SplitsLikeTheAsciiTokenizer) {
    struct Case {
        const char* query;
        std::optional<std::string> pattern;
    };
    // ASCII characters other than letters and digits split words, the underscore included, so
    // a_b-c gives three. Folding to lower case keeps AND, OR, NOT and NEAR from acting as
    // operators, which full-text search knows only in capitals. A query without words gives
    // nullopt, not an empty pattern.
    const Case cases[] = {
        {"Hello, wor", "hello* wor*"},
        {"a_b-c", "a* b* c*"},
        {"\xC3\x84rger x9", "\xC3\x84rger* x9*"},  // non-ASCII kept as is, ASCII folded
        {"AND OR NOT NEAR", "and* or* not* near*"},
        {"!!! ...", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Vault::prefixPattern(c.query), c.pattern) << c.query;
}

// Builds a representation row in memory, with the fields not set here left at their defaults, so
// that preview can be tested without a database.
RepresentationRecord inlineRow(const std::string& uti, const std::string& data, bool primary = false) {
    RepresentationRecord row;
    row.uti = uti;
    row.storage = "inline";
    row.inlineData = bytesOf(data);
    row.isPrimary = primary;
    return row;
}

TEST(VaultPreview, PicksTheBestInlineTextThenFileNamesThenTheKindLabel) {
    ClipRecord text;
    text.kind = "text";
    ClipRecord image = text;
    image.kind = "image";
    ClipRecord color = text;
    color.kind = "color";
    // A row whose payload is in a file. It has no inline bytes, so it gives the preview nothing to
    // read although its type is plain text.
    RepresentationRecord fileRow = inlineRow("public.utf8-plain-text", "");
    fileRow.storage = "file";
    fileRow.inlineData.reset();
    std::string three100(300, 'x');
    // A folder of files copied at once: their names make far more than a preview's length,
    // in ASCII and in two-byte letters (each one character).
    auto folder = [](int count, const std::string& letter, const std::string& escaped) {
        std::vector<RepresentationRecord> rows;
        // One element per character, not per byte, because the cut at 280 counts characters. The
        // first name takes 3 and each later one 5 with its comma and space, so 56 names make 3 +
        // 55 × 5 = 278 and the cut falls right after the next separator. In two-byte letters those
        // 280 characters are 448 bytes.
        std::vector<std::string> characters;
        for (int i = 0; i < count; ++i) {
            rows.push_back(inlineRow("public.file-url", "file:///d/" + escaped + escaped + escaped));
            if (i > 0) characters.insert(characters.end(), {",", " "});
            characters.insert(characters.end(), 3, letter);
        }
        std::string first280;
        // Reads by index without a check, so count must be at least 57; both calls pass 20,000.
        for (std::size_t i = 0; i < 280; ++i) first280 += characters[i];
        return std::pair{rows, first280};
    };
    const auto [asciiFolder, asciiNames] = folder(20'000, "f", "f");
    const auto [umlautFolder, umlautNames] = folder(20'000, "\u00fc", "%C3%BC");
    struct Case {
        const char* name;
        ClipRecord record;
        std::vector<RepresentationRecord> reps;
        std::string preview;
    };
    // The type decides, plain text before RTF before HTML, whatever the row order or the primary
    // flag. Leading white space goes before the cut, so 300 letters after blank lines still give
    // 280. Text that is only white space counts as none and the next type is tried. File names
    // come after the texts, and the kind's label is the last resort.
    const Case cases[] = {
        {"plain text beats html stored first", text,
         {inlineRow("public.html", "<b>bold</b>", true), inlineRow("public.utf8-plain-text", "plain")}, "plain"},
        {"rtf beats html", text, {inlineRow("public.html", "<b>h</b>"), inlineRow("public.rtf", "{\\rtf1 r}")}, "r"},
        {"cut to 280 without ellipsis", text, {inlineRow("public.utf8-plain-text", three100)}, std::string(280, 'x')},
        {"line feeds become spaces", text, {inlineRow("public.utf8-plain-text", "a\nb")}, "a b"},
        {"leading blank lines do not count", text, {inlineRow("public.utf8-plain-text", "\n\n  " + three100)},
         std::string(280, 'x')},
        {"carriage returns stay inside", text, {inlineRow("public.utf8-plain-text", "a\r\nb")}, "a\r b"},
        {"blank text falls through", text,
         {inlineRow("public.utf8-plain-text", " \n "), inlineRow("public.html", "<p>html</p>")}, "html"},
        {"file rows give no text", text, {fileRow}, "Clipboard item"},
        {"file urls", text,
         {inlineRow("public.file-url", "file:///tmp/a.txt"), inlineRow("public.file-url", "file:///tmp/b%20c.txt")},
         "a.txt, b c.txt"},
        {"thousands of file names cut to 280 characters", text, asciiFolder, asciiNames},
        {"thousands of two-byte names cut to 280 characters", text, umlautFolder, umlautNames},
        {"non-file url is no name", text, {inlineRow("public.file-url", "https://example.com/x.txt")}, "Clipboard item"},
        {"image label", image, {inlineRow("public.png", "\x89PNG")}, "Image"},
        {"color label", color, {}, "Color"},
    };
    for (const auto& c : cases) EXPECT_EQ(Vault::preview(c.record, c.reps), c.preview) << c.name;
}

// Each listed clip gets the preview of its own representation rows, primary row first.
TEST_F(VaultTest, ListedClipsCarryTheirOwnPreviews) {
    // The HTML is stored first and is the primary row, yet the plain text gives the preview.
    auto html = vault().insert(draft({rep("public.html", bytesOf("<i>markup</i>")), text("plain wins")}), false, std::nullopt);
    auto files = vault().insert(draft({rep("public.file-url", bytesOf("file:///a/one.txt")),
                                       rep("public.file-url", bytesOf("file:///a/two.txt"), 1)}, ClipKind::file),
                                false, std::nullopt);
    auto image = vault().insert(draft({rep("public.png", Bytes(500, 1))}, ClipKind::image), false, std::nullopt);
    auto htmlOnly = vault().insert(draft({rep("public.html", bytesOf("<p>only\nhtml</p>"))}), false, std::nullopt);
    // Keyed by id, so the check is about which preview belongs to which clip, not about the order
    // of the list.
    std::map<std::int64_t, std::string> previews;
    for (const auto& clip : vault().recent(ClipFilters::none, 10)) previews[clip.id] = clip.preview;
    EXPECT_EQ(previews, (std::map<std::int64_t, std::string>{
                            {html, "plain wins"}, {files, "one.txt, two.txt"}, {image, "Image"}, {htmlOnly, "only html"}}));
}

// A copied folder of thousands of files lists with the names that fill its preview, as its
// whole rows would give, and its text, where it has one, still comes first.
TEST_F(VaultTest, AClipOfThousandsOfFilesListsWithItsFirstNames) {
    std::vector<Representation> urls;
    for (int i = 0; i < 5000; ++i) {
        // Each URL is an item of its own. Numbering from 100,000 gives all the names the same
        // length of 14 characters.
        urls.push_back(rep("public.file-url", bytesOf("file:///d/file" + std::to_string(100000 + i) + ".txt"), i));
    }
    std::vector<Representation> withText = urls;
    // Placed in front and in item 0, next to the first URL, so this clip differs from the other
    // only by having a text.
    withText.insert(withText.begin(), rep("public.utf8-plain-text", bytesOf("the folder's text"), 0));
    auto folder = vault().insert(draft(urls, ClipKind::file), false, std::nullopt);
    auto described = vault().insert(draft(withText, ClipKind::file), false, std::nullopt);
    std::string names;
    // Stops as soon as the preview is filled: 14 characters for the first name and 16 for each
    // later one make 14 + 17 × 16 = 286 after 18 names, cut to 280 below.
    for (int i = 0; names.size() < 280; ++i) names += (i ? ", file" : "file") + std::to_string(100000 + i) + ".txt";
    std::map<std::int64_t, std::string> previews;
    for (const auto& clip : vault().recent(ClipFilters::none, 10)) previews[clip.id] = clip.preview;
    EXPECT_EQ(previews, (std::map<std::int64_t, std::string>{{folder, names.substr(0, 280)},
                                                             {described, "the folder's text"}}));
}

TEST_F(VaultTest, LargeTextStoredAsAFileHasTheGenericPreview) {
    // 70,000 bytes are over the 65,536 kept in the row, so there are no inline bytes to preview
    // and the label is used.
    vault().insert(draft({text(std::string(70'000, 'q'))}), false, std::nullopt);
    EXPECT_EQ(vault().recent(ClipFilters::none, 1).at(0).preview, "Clipboard item");
}

TEST_F(VaultTest, CountsAndSources) {
    EXPECT_EQ(vault().counts(), (ClipCounts{0, 0}));
    vault().insert(draft({text("1")}, ClipKind::text, at(1), "com.b", "beta"), false, std::nullopt);
    vault().insert(draft({text("2")}, ClipKind::text, at(2), "com.b", "beta"), true, std::nullopt);
    vault().insert(draft({text("3")}, ClipKind::text, at(3), "com.a", "Alpha"), false, std::nullopt);
    vault().insert(draft({text("4")}, ClipKind::text, at(4), std::nullopt, "No bundle"), false, std::nullopt);
    vault().insert(draft({text("5")}, ClipKind::text, at(5), "com.z", std::nullopt), false, std::nullopt);
    // Five clips in all, of which one was stored with insert's flag set to true.
    EXPECT_EQ(vault().counts(), (ClipCounts{5, 1}));
    EXPECT_EQ(vault().count(), 5);
    // Grouped by bundle id, so the clip without one is left out and the counts add up to 4, not 5.
    // The source without a name comes first and the others follow by name.
    EXPECT_EQ(vault().sources(), (std::vector<SourceSummary>{
                                     {"com.z", std::nullopt, 1}, {"com.a", "Alpha", 1}, {"com.b", "beta", 2}}));
}

}  // namespace
}  // namespace tovra

namespace tovra {
namespace {

using namespace test;

// The full-text row of a huge text holds its first Vault::fullTextLimit bytes: words there
// are found, words beyond are not, and the clip itself is whole.
TEST_F(VaultTest, FullTextOfAHugeTextIsItsStart) {
    // This variable hides the text() helper, so the draft below is built with rep instead.
    std::string text = "openingword ";
    while (text.size() < Vault::fullTextLimit - 100) text += "filler words on a line\n";
    // The filler stops at the first line that reaches 100 bytes before the limit. A line is 23
    // bytes long, so this word starts at least 78 bytes before the limit and fits inside it.
    text += "nearlimitword ";
    while (text.size() < Vault::fullTextLimit + 1000) text += "more filler\n";
    // Starts at least 1,000 bytes past the limit, so no part of it can reach the full-text row.
    text += "beyondlimitword";
    const Bytes bytes(text.begin(), text.end());
    const auto id = vault().insert(draft({rep("public.utf8-plain-text", bytes)}), false, std::nullopt);
    for (const char* word : {"openingword", "nearlimitword"}) {
        const auto found = vault().search(word, ClipFilters::none, 10);
        // Ends the test when nothing was found, because the next line reads the first element.
        ASSERT_EQ(found.size(), 1u) << word;
        EXPECT_EQ(found[0].id, id);
    }
    EXPECT_TRUE(vault().search("beyondlimitword", ClipFilters::none, 10).empty());
    // Only the full-text row is cut; the payload comes back with every byte, the last word
    // included.
    EXPECT_EQ(vault().primaryRepresentation(id)->data, bytes);
}

}  // namespace
}  // namespace tovra
