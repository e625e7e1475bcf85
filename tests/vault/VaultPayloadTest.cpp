#include <sys/stat.h>

#include "crypto/CryptoError.h"
#include "tests/vault/VaultFixture.h"

namespace tovra {
namespace {

using namespace test;
namespace fs = std::filesystem;

TEST_F(VaultTest, UnknownClipReadsAsNothing) {
    EXPECT_EQ(vault().primaryRepresentation(404), std::nullopt);
    EXPECT_TRUE(vault().allRepresentations(404).empty());
    EXPECT_TRUE(vault().pasteboardItems(404).empty());
    auto bare = vault().insert(draft({}), false, std::nullopt);
    EXPECT_EQ(vault().primaryRepresentation(bare), std::nullopt);
    EXPECT_TRUE(vault().pasteboardItems(bare).empty());
}

TEST_F(VaultTest, LargePayloadRoundTripsThroughEveryRead) {
    Bytes large(70'000);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 13);
    auto id = vault().insert(draft({rep("public.utf8-plain-text", large)}), false, std::nullopt);
    EXPECT_EQ(vault().primaryRepresentation(id), (TypedBytes{"public.utf8-plain-text", large}));
    EXPECT_EQ(vault().allRepresentations(id), (std::vector<TypedBytes>{{"public.utf8-plain-text", large}}));
    EXPECT_EQ(vault().pasteboardItems(id),
              (std::vector<std::vector<TypedBytes>>{{{"public.utf8-plain-text", large}}}));
}

// The start of a clip's text, for previews: whatever its storage, no more than asked, cut at
// a character boundary, and only the primary representation's text.
TEST_F(VaultTest, PrimaryTextPrefixReadsOnlyTheStartOfTheText) {
    std::string wide;
    for (int i = 0; i < 60'000; ++i) wide += (i % 7 == 0) ? "\u00e9" : "w";  // file-stored: over 65,536 bytes
    const std::string large = wide + " end";
    const Bytes largeBytes(large.begin(), large.end());
    const auto file = vault().insert(draft({rep("public.utf8-plain-text", largeBytes)}), true, std::nullopt);
    const auto fileWithHtml = vault().insert(
        draft({rep("public.utf8-plain-text", largeBytes), rep("public.html", bytesOf("<p>rich words</p>"))}), true,
        std::nullopt);
    const auto small = vault().insert(draft({text("short text")}), true, std::nullopt);
    const auto image = vault().insert(draft({rep("public.png", Bytes(100, 1))}, ClipKind::image), false, std::nullopt);
    Bytes invalid = largeBytes;
    invalid[10] = 0xff;
    const auto notUtf8 = vault().insert(draft({rep("public.utf8-plain-text", invalid)}), true, std::nullopt);

    struct Case {
        std::string name;
        std::int64_t id;
        std::size_t maxBytes;
        std::optional<TextPrefix> expected;
    };
    const std::vector<Case> cases{
        {"file, a prefix", file, 1000, TextPrefix{large.substr(0, 1000), false}},
        {"file, all of it", file, large.size(), TextPrefix{large, true}},
        {"file, more than all", file, std::size_t{1} << 20, TextPrefix{large, true}},
        {"file with a second text", fileWithHtml, std::size_t{1} << 20, TextPrefix{large, true}},
        {"file with a second text, a prefix", fileWithHtml, 5000, TextPrefix{large.substr(0, 5000), false}},
        {"inline", small, 100, TextPrefix{"short text", true}},
        {"inline, a prefix", small, 5, TextPrefix{"short", false}},
        {"no text", image, 100, std::nullopt},
        {"not UTF-8", notUtf8, 100, std::nullopt},
        {"no clip", 404, 100, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(vault().primaryTextPrefix(c.id, c.maxBytes), c.expected) << c.name;

    // A cut inside a two-byte character moves back before it.
    const std::size_t inside = large.find("\u00e9", 3000) + 1;
    EXPECT_EQ(vault().primaryTextPrefix(file, inside), (TextPrefix{large.substr(0, inside - 1), false}));

    // A large plain text is read from its full-text row: its payload file is not opened.
    fs::remove_all(dir_ / "blobs" / uuidOf(file));
    EXPECT_EQ(vault().primaryTextPrefix(file, 1000), (TextPrefix{large.substr(0, 1000), false}));
}

// A large plain text that is not UTF-8 has no text, and insertion left it out of the full-text
// row, which then holds only the other representations' texts. Such a row is never taken for
// the primary's text, even where its size or the character at the primary's size matches; a
// UTF-8 primary beside the same texts is still read from the row.
TEST_F(VaultTest, PrimaryTextPrefixNeverTakesTheOtherTextsForThePrimarys) {
    constexpr std::size_t size = 70'000;  // file-stored
    auto letters = [](std::size_t count, char first) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<char>(first + i % 20));
        return out;
    };
    const std::string valid = letters(size, 'a');
    Bytes invalid = bytesOf(valid);
    invalid[10] = 0xff;
    std::string words;
    while (words.size() < 100'000) words += "word ";
    words[size] = ' ';  // where the primary would end in the row

    struct Case {
        const char* name;
        std::vector<Representation> others;
        bool rowOnly;  // read from the full-text row alone, without the payload file
    };
    const std::vector<Case> cases{
        {"other texts as long as the primary", {text(letters(40'000, 'A')), text(letters(29'999, 'F'))}, true},
        {"a space where the primary would end",
         {text(letters(40'000, 'A')), text(letters(29'999, 'F')), text("tail")}, true},
        {"a file-stored text with a space there", {rep("public.utf8-plain-text", bytesOf(words))}, false},
        {"texts beside a picture", {rep("public.png", Bytes(100, 1)), rep("public.html", bytesOf("<b>bold</b>"))}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto with = [&](Bytes primary) {
            std::vector<Representation> reps{rep("public.utf8-plain-text", primary)};
            reps.insert(reps.end(), c.others.begin(), c.others.end());
            return vault().insert(draft(reps), true, std::nullopt);
        };
        EXPECT_EQ(vault().primaryTextPrefix(with(invalid), 1000), std::nullopt);
        const auto utf8 = with(bytesOf(valid));
        const TextPrefix expected{valid.substr(0, 1000), false};
        EXPECT_EQ(vault().primaryTextPrefix(utf8, 1000), expected);
        if (!c.rowOnly) continue;
        fs::remove_all(dir_ / "blobs" / uuidOf(utf8));
        EXPECT_EQ(vault().primaryTextPrefix(utf8, 1000), expected) << "its payload file was opened";
    }
}

TEST_F(VaultTest, PasteboardItemsComeBackInItemOrder) {
    auto id = vault().insert(draft({rep("c.two", bytesOf("2a"), 2), rep("a.zero", bytesOf("0a"), 0),
                                    rep("b.one", bytesOf("1a"), 1), rep("a.zero2", bytesOf("0b"), 0)}),
                             false, std::nullopt);
    auto items = vault().pasteboardItems(id);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (std::vector<TypedBytes>{{"a.zero", bytesOf("0a")}, {"a.zero2", bytesOf("0b")}}));
    EXPECT_EQ(items[1], (std::vector<TypedBytes>{{"b.one", bytesOf("1a")}}));
    EXPECT_EQ(items[2], (std::vector<TypedBytes>{{"c.two", bytesOf("2a")}}));
    EXPECT_EQ(vault().primaryRepresentation(id)->uti, "c.two");

    auto gap = vault().insert(draft({rep("x", bytesOf("x"), 0), rep("y", bytesOf("y"), 5)}), false, std::nullopt);
    EXPECT_EQ(vault().pasteboardItems(gap).size(), 2u);
}

// Damaged payload files: the primary read and the whole-clip read fail with the underlying
// error; the flat list leaves the representation out; nothing is removed.
TEST_F(VaultTest, MissingOrDamagedBlobFiles) {
    auto id = vault().insert(draft({rep("public.png", Bytes(70'000, 9)), text("caption")}), false, std::nullopt);
    auto folder = dir_ / "blobs" / uuidOf(id);
    auto file = fs::directory_iterator(folder)->path();
    Bytes sealed = test::readFile(file);

    Bytes flipped = sealed;
    flipped[40] ^= 0x01;
    test::writeFile(file, flipped);
    EXPECT_THROW(vault().primaryRepresentation(id), CryptoAuthenticationError);
    EXPECT_THROW(vault().pasteboardItems(id), CryptoAuthenticationError);

    test::writeFile(file, Bytes(sealed.begin(), sealed.begin() + 20));  // shorter than nonce + tag
    EXPECT_THROW(vault().primaryRepresentation(id), CryptoPlatformError);

    // A pipe in the file's place that nothing writes to reads as empty: the read fails at once
    // rather than waiting for a writer.
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_THROW(vault().primaryRepresentation(id), CryptoPlatformError);
    EXPECT_THROW(vault().pasteboardItems(id), CryptoPlatformError);

    fs::remove(file);
    try {
        vault().primaryRepresentation(id);
        ADD_FAILURE() << "read a missing file";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::no_such_file_or_directory));
    }
    EXPECT_THROW(vault().pasteboardItems(id), fs::filesystem_error);
    EXPECT_EQ(vault().allRepresentations(id), (std::vector<TypedBytes>{{"public.utf8-plain-text", bytesOf("caption")}}));

    fs::remove_all(dir_ / "blobs");  // the whole folder vanished
    EXPECT_THROW(vault().primaryRepresentation(id), fs::filesystem_error);
    EXPECT_EQ(vault().count(), 1);
}

TEST_F(VaultTest, NullInlineBytesAndUnknownStorage) {
    auto id = vault().insert(draft({text("first"), text("second", 1)}), false, std::nullopt);
    vault_->dbPool()->write([&](Connection& c) {
        c.execute("UPDATE representation SET inlineData = NULL WHERE isPrimary = 1");
    });
    EXPECT_EQ(vault().primaryRepresentation(id), (TypedBytes{"public.utf8-plain-text", {}}));
    EXPECT_EQ(vault().allRepresentations(id), (std::vector<TypedBytes>{{"public.utf8-plain-text", bytesOf("second")}}));
    auto items = vault().pasteboardItems(id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0][0].data, Bytes{});

    // A storage text other than "inline" is read as a file row: there is no file, so it fails.
    vault_->dbPool()->write([&](Connection& c) {
        c.execute("UPDATE representation SET storage = 'Inline' WHERE isPrimary = 1");
    });
    EXPECT_THROW(vault().primaryRepresentation(id), fs::filesystem_error);
}

TEST_F(VaultTest, SnippetsAreListedByKeywordIgnoringAsciiCase) {
    auto code = vault().createSnippet("code", "", "");
    auto bank = vault().createSnippet("Bank", "Bank details", "IBAN ...");
    auto addr = vault().createSnippet("addr", "Address", "1 Main St");
    auto addr2 = vault().createSnippet("addr", "Other address", "2 Side St");
    auto listed = vault().snippets();
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].keyword, "addr");
    EXPECT_EQ(listed[1].keyword, "addr");
    EXPECT_EQ(listed[2].id, bank);
    EXPECT_EQ(listed[3].id, code);
    EXPECT_EQ(listed[3].title, "");
    EXPECT_EQ(listed[3].body, "");

    auto created = listed[2].createdAt;
    vault().updateSnippet(bank, "zebra", "Z", "zz");
    listed = vault().snippets();
    EXPECT_EQ(listed.back(), (Snippet{bank, "zebra", "Z", "zz", created}));

    vault().deleteSnippet(addr);
    vault().deleteSnippet(addr);                 // already gone: no error
    vault().updateSnippet(addr, "x", "y", "z");  // no row: no error
    EXPECT_EQ(vault().snippets().size(), 3u);
    auto next = vault().createSnippet("new", "", "");
    EXPECT_GT(next, addr2);
}

}  // namespace
}  // namespace tovra
