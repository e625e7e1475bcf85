// Previews worked out once: the cache's bounds and what it answers for, and the vault's lists
// that keep a clip's costly preview and forget it with the clip.
#include <functional>
#include <map>

#include "tests/vault/VaultFixture.h"
#include "text/TextContent.h"
#include "vault/PreviewCache.h"

namespace tovra {
namespace {

using namespace test;

// The fields follow from the id alone, so two calls with the same id describe the same clip:
// row(7) has the uuid "UUID-7" and 1007 bytes both times. A test that needs another row changes
// one field of the result.
ClipRecord row(std::int64_t id, bool secret = false) {
    ClipRecord record;
    record.id = id;
    record.uuid = "UUID-" + std::to_string(id);
    record.kind = "text";
    record.byteSize = 1000 + id;
    record.containedSecret = secret;
    return record;
}

TEST(PreviewCache, KeepsTheMostRecentlyListedWithinItsEntriesAndBytes) {
    // Only the entry bound of 2 can bite here, as 1 << 20 is 1,048,576 bytes. A find counts as a
    // use: after keeping 1 and 2 and finding 1, the order from oldest is 2, 1, so keeping 3 drops
    // 2.
    PreviewCache cache({2, 1 << 20});
    cache.keep(row(1), "one", cache.epoch());
    cache.keep(row(2), "two", cache.epoch());
    EXPECT_EQ(cache.find(row(1)), "one");  // listed again: now the most recent
    cache.keep(row(3), "three", cache.epoch());
    EXPECT_EQ(cache.find(row(2)), std::nullopt) << "the least recently listed goes first";
    EXPECT_EQ(cache.find(row(1)), "one");
    EXPECT_EQ(cache.find(row(3)), "three");
    EXPECT_EQ(cache.size(), 2u);

    // Bytes: each entry counts its texts and its bookkeeping.
    PreviewCache small({100, 1000});
    // Ten texts of 200 bytes make 2,000 bytes, twice the byte bound, while 100 entries are far
    // off, so here the bytes force the eviction. The checks give limits rather than an exact size,
    // since the bookkeeping counted for each entry is not fixed by this test.
    for (std::int64_t id = 1; id <= 10; ++id) small.keep(row(id), std::string(200, 'x'), small.epoch());
    EXPECT_LE(small.bytes(), 1000u);
    EXPECT_GE(small.size(), 2u);
    EXPECT_EQ(small.find(row(10)), std::string(200, 'x'));
    EXPECT_EQ(small.find(row(1)), std::nullopt);
    small.keep(row(11), std::string(5000, 'y'), small.epoch());
    EXPECT_EQ(small.find(row(11)), std::nullopt) << "a preview larger than the bound is never kept";
    EXPECT_EQ(small.find(row(10)), std::string(200, 'x')) << "nor does it push the others out";
}

TEST(PreviewCache, AnswersOnlyForTheRowItWasWorkedOutFor) {
    // Each case alters one field and leaves the id as it was, so the lookup reaches the kept entry
    // and has to notice the difference in the rest of the row.
    struct Case {
        const char* name;
        void (*change)(ClipRecord&);
    } cases[] = {
        {"another clip under the id", [](ClipRecord& r) { r.uuid = "UUID-other"; }},
        {"flagged as holding a secret", [](ClipRecord& r) { r.containedSecret = true; }},
        {"another size", [](ClipRecord& r) { r.byteSize += 1; }},
        {"another kind", [](ClipRecord& r) { r.kind = "code"; }},
    };
    for (const Case& c : cases) {
        PreviewCache cache;
        cache.keep(row(7), "kept", cache.epoch());
        ClipRecord changed = row(7);
        c.change(changed);
        // The order of the two finds matters: the changed row must miss and also remove the entry.
        // The unaltered row would otherwise still hit on the next line, which is how the removal
        // shows.
        EXPECT_EQ(cache.find(changed), std::nullopt) << c.name;
        EXPECT_EQ(cache.find(row(7)), std::nullopt) << c.name << ": the stale entry is gone";
        EXPECT_EQ(cache.size(), 0u) << c.name;
    }
}

TEST(PreviewCache, WhatAListWorkedOutBeforeADeletionOrAClearIsNotKept) {
    PreviewCache cache;
    cache.keep(row(1), "one", cache.epoch());
    cache.keep(row(2), "two", cache.epoch());

    // Taken before the erase, as by a list that read its rows earlier. A keep that hands in this
    // older epoch has to be refused, or the deleted clip's text would come back into the cache.
    const std::uint64_t beforeDelete = cache.epoch();
    cache.erase({1});
    cache.keep(row(1), "one again", beforeDelete);
    EXPECT_EQ(cache.find(row(1)), std::nullopt) << "a list that began before the delete may hold the deleted clip";
    EXPECT_EQ(cache.find(row(2)), "two") << "other clips stay";

    const std::uint64_t beforeClear = cache.epoch();
    cache.clear();
    cache.keep(row(2), "two again", beforeClear);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
    // The same row is accepted once it comes with the current epoch: a clear turns away outdated
    // work, not the clip itself.
    cache.keep(row(2), "two", cache.epoch());
    EXPECT_EQ(cache.find(row(2)), "two");
}

// A vault whose lists mask secrets through a masker that counts its calls.
class KeptPreviewsTest : public VaultTest {
protected:
    KeptPreviewsTest() {
        // The masker captures the fixture and reads its members at each call, so a test can change
        // `lasting` or `onMask` after the vault is open. `onMask` runs before the text is read,
        // while the list is still being built.
        reopen(nullptr, [this](const Clip& clip, const Vault::ReadScope& read) {
            ++maskings[clip.id];
            if (onMask) onMask();
            auto text = read.primaryTextPrefix(clip.id, 16);
            return Vault::MaskedPreview{"masked " + (text ? text->text : clip.preview), lasting, std::nullopt};
        });
    }

    // Keyed by clip id, so lists that return their clips in different orders, or only some of
    // them, can be compared clip by clip.
    std::map<std::int64_t, std::string> listed(const std::vector<Clip>& clips) {
        std::map<std::int64_t, std::string> previews;
        for (const Clip& clip : clips) previews[clip.id] = clip.preview;
        return previews;
    }

    // Calls of the masker for each clip id; a clip that was never masked has no entry unless a
    // test looks it up with [].
    std::map<std::int64_t, int> maskings;
    // Empty by default; a test sets it to act on the vault in the middle of a list.
    std::function<void()> onMask;
    // Handed on with each masked preview; while it is false the vault must not keep the result.
    bool lasting = true;
};

// The filler is added in whole pieces, so the page has at least `bytes` bytes and may run a little
// over. The style block, the tags and the &amp; make the preview differ from the raw source, so a
// missing conversion would show.
std::string html(std::size_t bytes) {
    std::string body = "<html><head><style>p{color:red}</style></head><body><p>Quarterly <b>report</b> &amp; notes ";
    while (body.size() < bytes) body += "<span>lorem ipsum dolor</span> ";
    return body + "</p></body></html>";
}

// Built like the page above. The font table comes before the visible text, so a preview that
// starts with "Minutes" shows that the control groups were left out.
std::string rtf(std::size_t bytes) {
    std::string body = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0\\pard Minutes of the meeting ";
    while (body.size() < bytes) body += "{\\b lorem} ipsum \\par ";
    return body + "}";
}

TEST_F(KeptPreviewsTest, EveryListTakesACostlyPreviewWorkedOutOnce) {
    const std::string secretText = "token AKHYAE8TPO5AQ6ZI8URS " + std::string(62'000, 's');
    const auto secret = vault().insert(draft({text(secretText)}), true, std::nullopt);
    const auto htmlOnly = vault().insert(draft({rep("public.html", bytesOf(html(60'000)))}), false, std::nullopt);
    const auto rtfOnly = vault().insert(draft({rep("public.rtf", bytesOf(rtf(60'000)))}, ClipKind::richText), false,
                                        std::nullopt);
    const auto largeText = vault().insert(draft({text(std::string(20'000, 'l'))}), false, std::nullopt);
    const auto smallText = vault().insert(draft({text("small note")}), false, std::nullopt);
    const auto smallHtml = vault().insert(draft({rep("public.html", bytesOf("<p>tiny <i>page</i></p>"))}), false,
                                          std::nullopt);

    std::map<std::int64_t, std::string> first = listed(vault().recent(ClipFilters::none, 10));
    // The masker reads 16 characters of the text: six for "token " and the first ten of the
    // secret.
    EXPECT_EQ(first[secret], "masked token AKIAQW3RTZ");
    // The expected text comes from converting the whole page and then cutting it to 280, so the
    // vault's preview must match that of the complete page.
    EXPECT_EQ(first[htmlOnly], previewOfText(cleanHtml(html(60'000)), 280));
    EXPECT_TRUE(first[rtfOnly].starts_with("Minutes of the meeting lorem ipsum")) << first[rtfOnly];
    EXPECT_EQ(first[largeText], std::string(280, 'l'));
    EXPECT_EQ(first[smallText], "small note");
    EXPECT_EQ(first[smallHtml], "tiny page");
    // Kept: the masked secret, both conversions, the large text and the small page; a small
    // plain text costs no more to read again than to keep.
    EXPECT_EQ(vault().keptPreviews(), 5u);

    std::vector<Clip> headSeen;
    // The callback copies the clips it is given, so they can be compared after the list has
    // returned. `head` is passed by pointer and refers to `headSeen`, so both must outlive that
    // call.
    const Vault::ListHead head{2, [&](const std::vector<Clip>& clips, const Vault::ReadScope&) { headSeen = clips; }};
    const std::vector<std::vector<Clip>> later = {
        vault().recent(ClipFilters::none, 10), vault().recent(ClipFilters::none, 10, nullptr, &head),
        vault().search("token", ClipFilters::none, 10), vault().recentPassing(10, 2)};
    for (const auto& list : later) {
        // A clip missing from the first list would be compared with the empty string that []
        // creates.
        for (const auto& [id, preview] : listed(list)) EXPECT_EQ(preview, first[id]) << "clip " << id;
    }
    for (const auto& [id, preview] : listed(headSeen)) EXPECT_EQ(preview, first[id]) << "head clip " << id;
    // The whole map is compared, so the check also fails if a clip without the flag reached the
    // masker.
    EXPECT_EQ(maskings, (std::map<std::int64_t, int>{{secret, 1}})) << "the secret was masked once for every list";
}

TEST_F(KeptPreviewsTest, AStandInMaskedWhileTheTextCouldNotBeReadIsNotKept) {
    const auto secret = vault().insert(draft({text("AKHYAE8TPO5AQ6ZI8URS")}), true, std::nullopt);
    lasting = false;
    // This list masks the secret once and keeps nothing. With `lasting` true the next one masks it
    // again and keeps the result, and the third takes it from the cache, which makes 2 calls in
    // all.
    vault().recent(ClipFilters::none, 10);
    EXPECT_EQ(vault().keptPreviews(), 0u);
    lasting = true;
    vault().recent(ClipFilters::none, 10);
    vault().recent(ClipFilters::none, 10);
    EXPECT_EQ(maskings[secret], 2);
    EXPECT_EQ(vault().keptPreviews(), 1u);
}

// Whatever removes clips forgets their previews, and what a list worked out meanwhile is not
// kept: a clip is never shown with a preview of before.
TEST_F(KeptPreviewsTest, KeptPreviewsGoWithTheirClips) {
    // `keptAfter` is how many of the two kept previews survive the action, and `secretRemains`
    // whether the secret clip is still listed afterwards.
    struct Case {
        const char* name;
        std::function<void(Vault&, std::int64_t secret, std::int64_t other)> act;
        std::size_t keptAfter;
        bool secretRemains;
    } cases[] = {
        {"delete", [](Vault& v, std::int64_t s, std::int64_t) { v.deleteClip(s); }, 1, false},
        {"delete many", [](Vault& v, std::int64_t s, std::int64_t o) { v.deleteMany({s, o}); }, 0, false},
        {"expiry sweep", [](Vault& v, std::int64_t, std::int64_t) { v.sweepExpired(at(2'000'000'000)); }, 1, false},
        {"clear history", [](Vault& v, std::int64_t, std::int64_t) { v.clearHistory(); }, 0, false},
        {"panic wipe", [](Vault& v, std::int64_t, std::int64_t) { v.panicWipe(); }, 0, false},
        {"lock", [](const Vault& v, std::int64_t, std::int64_t) { v.dropPreviews(); }, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round starts with an empty vault and no counts, so the 2 previews and 2 maskings
        // expected below belong to this round alone.
        vault().clearHistory();
        maskings.clear();
        // The secret expires at 1,900,000,000, before the sweep's 2,000,000,000, while the other
        // clip has no expiry. The sweep therefore takes one clip and leaves one preview.
        const auto secret = vault().insert(draft({text("AKHYAE8TPO5AQ6ZI8URS")}), true, at(1'900'000'000));
        const auto other = vault().insert(draft({rep("public.html", bytesOf("<b>other</b>"))}), false, std::nullopt);
        vault().recent(ClipFilters::none, 10);
        ASSERT_EQ(vault().keptPreviews(), 2u);
        c.act(vault(), secret, other);
        // Counted before the next list, which would keep previews again and hide what the action
        // forgot.
        EXPECT_EQ(vault().keptPreviews(), c.keptAfter);
        auto now = listed(vault().recent(ClipFilters::none, 10));
        EXPECT_EQ(now.count(secret) > 0, c.secretRemains);
        if (c.secretRemains) {
            EXPECT_EQ(now[secret], "masked AKIAQW3RTZ8UV5XY");
            EXPECT_EQ(maskings[secret], 2) << "masked again after the drop";
        }
    }

    // A list under way when the previews are dropped (a lock) keeps none of what it works out.
    vault().clearHistory();
    vault().insert(draft({text("AKHYAE8TPO5AQ6ZI8URS")}), true, std::nullopt);
    vault().insert(draft({rep("public.html", bytesOf("<b>other</b>"))}), false, std::nullopt);
    // The drop happens inside the list, when the secret is masked. Neither the secret's preview
    // nor the page's may be kept then, but the list still returns both clips.
    onMask = [this] { vault().dropPreviews(); };
    const auto during = listed(vault().recent(ClipFilters::none, 10));
    EXPECT_EQ(during.size(), 2u);
    EXPECT_EQ(vault().keptPreviews(), 0u);
}

TEST_F(KeptPreviewsTest, AKeptPreviewIsNeverShownForAnotherRow) {
    const auto secret = vault().insert(draft({text("first AKHYAE8TPO5AQ6ZI8URS")}), true, std::nullopt);
    const auto page = vault().insert(draft({rep("public.html", bytesOf("<p>first page</p>"))}), false, std::nullopt);
    ASSERT_EQ(listed(vault().recent(ClipFilters::none, 10))[page], "first page");
    ASSERT_EQ(vault().keptPreviews(), 2u);

    // The flag: a secret no longer flagged shows its own preview; a page flagged is masked.
    vault_->dbPool()->write([&](Connection& c) {
        // Written straight to the table, so no vault method gets the chance to forget a preview.
        // Both flags flip at once: the secret's from 1 to 0, the page's from 0 to 1.
        c.prepare("UPDATE clip SET containedSecret = NOT containedSecret").execute();
    });
    auto flipped = listed(vault().recent(ClipFilters::none, 10));
    EXPECT_EQ(flipped[secret], "first AKHYAE8TPO5AQ6ZI8URS");
    EXPECT_EQ(flipped[page], "masked first page");

    // The id: another vault on the folder deletes the page, and its id is given out again (a
    // wiped sequence) to another clip this vault never heard of.
    Vault other(dir_.path(), key_);
    // Deleted through the second vault, so the first one is not told that the clip is gone.
    other.deleteClip(page);
    other.dbPool()->write([&](Connection& c) {
        // SQLite gives an AUTOINCREMENT table one more than the larger of this stored value and
        // the highest id present. With the secret at 1 and the page at 2, the value becomes 1 and
        // the next insert gets 2 again.
        c.prepare("UPDATE sqlite_sequence SET seq = ? WHERE name = 'clip'").bindAll(page - 1).execute();
    });
    // Without the same id the last check would prove nothing, hence the ASSERT.
    ASSERT_EQ(other.insert(draft({rep("public.html", bytesOf("<p>second page</p>"))}), false, std::nullopt), page);
    EXPECT_EQ(listed(vault().recent(ClipFilters::none, 10))[page], "second page");
}

}  // namespace
}  // namespace tovra
