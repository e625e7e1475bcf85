/*
 * Checks what an insert leaves on disk and in the tables of an encrypted vault, and what happens
 * when a write, the key, the log or the file itself is bad. The fixture keeps one open vault in
 * vault_ and its folder in dir_. Tests store drafts through vault(), then read back through the
 * vault, through SQL, or as raw bytes of the files. Tests that compare the bytes of vault.sqlite
 * close the vault first with vault_.reset(), because changes may sit in the write-ahead log until
 * then; reopen() opens it again.
 */
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "crypto/CryptoError.h"
#include "tests/vault/VaultFixture.h"
#include "database/DatabaseError.h"
#include "database/EncryptedDatabase.h"
#include "database/Migrator.h"

namespace tovra {
namespace {

using namespace test;
namespace fs = std::filesystem;

// True when needle occurs as one unbroken run of bytes. An empty haystack gives false, even for an
// empty needle.
bool contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// A missing folder gives an empty list rather than an exception. The order is whatever the
// directory iterator yields, so callers compare counts and names, not positions.
std::vector<fs::path> filesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

// Runs the command through the shell and returns its standard output. The exit status is dropped
// and a pipe that cannot be opened gives an empty string, so callers judge by the text and add
// 2>&1 to see error messages too.
std::string runTool(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ::pclose(pipe);
    return output;
}

TEST_F(VaultTest, OpeningCreatesTheLayout) {
    EXPECT_TRUE(fs::is_directory(dir_ / "blobs"));
    EXPECT_TRUE(fs::is_regular_file(dir_ / "vault.sqlite"));
    EXPECT_EQ(vault().count(), 0);
    // None of the folders a, a/b and a/b/Tovra exists yet, so opening has to make the whole path.
    TempDir other;
    Vault nested(other / "a/b/Tovra", key_);
    EXPECT_TRUE(fs::is_directory(other / "a/b/Tovra/blobs"));
}

TEST_F(VaultTest, FileIsReadableOnlyThroughSqlcipherWithTheRawKey) {
    vault().insert(draft({text("needle in the vault")}), false, std::nullopt);
    vault_.reset();  // checkpoint and close
    std::string db = (dir_ / "vault.sqlite").string();
    Bytes raw = test::readFile(dir_ / "vault.sqlite");
    // An unencrypted database begins with the second text, so its absence shows that the header is
    // encrypted along with the stored words.
    EXPECT_FALSE(contains(raw, bytesOf("needle")));
    EXPECT_FALSE(contains(raw, bytesOf("SQLite format 3")));

    // command -v exits with 0 when the tool is installed, so this check runs only where it can.
    if (std::system("command -v sqlite3 >/dev/null 2>&1") == 0) {
        std::string plain = runTool("sqlite3 '" + db + "' 'SELECT count(*) FROM clip;' 2>&1");
        EXPECT_NE(plain.find("not a database"), std::string::npos) << plain;
    }
    // GTEST_SKIP returns from the test body, so it comes after the checks that do not need
    // sqlcipher.
    if (std::system("command -v sqlcipher >/dev/null 2>&1") != 0) GTEST_SKIP() << "sqlcipher tool not installed";
    // The key text holds single quotes, so the script goes through a file, not the shell.
    auto script = dir_ / "script.sql";
    // The temporary stream closes at the end of this statement, which writes the script out before
    // sqlcipher reads it. The key must be set before the first table is read.
    std::ofstream(script) << "PRAGMA key = \"" << EncryptedDatabase::rawKeyText(keyBytes()) << "\";\n"
                          << "SELECT text FROM clip_fts;\n";
    std::string keyed = runTool("sqlcipher '" + db + "' < '" + script.string() + "' 2>&1");
    EXPECT_NE(keyed.find("needle in the vault"), std::string::npos) << keyed;
}

TEST_F(VaultTest, ThresholdDecidesInlineOrSealedFileByByteCountAlone) {
    // The limit is inclusive: 65,536 bytes stay in the row and 65,537 go to a file. The payload
    // kinds below run against the sizes, inline for the one over the limit and blob for 10 bytes,
    // to show that the kind has no say.
    Bytes atLimit(65'536, 'a');
    Bytes overLimit(65'537, 'b');
    auto id = vault().insert(draft({rep("public.utf8-plain-text", atLimit),
                                    Representation("public.data", Payload::makeInline(overLimit), 0),
                                    Representation("public.tiny", Payload::makeBlob(Bytes(10, 'c')), 1)}),
                             false, std::nullopt);
    auto stored = rows(id);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].storage, "inline");
    EXPECT_EQ(stored[0].inlineData, atLimit);
    EXPECT_TRUE(stored[0].isPrimary);
    EXPECT_EQ(stored[1].storage, "file");
    EXPECT_FALSE(stored[1].inlineData.has_value());
    EXPECT_EQ(stored[1].byteSize, 65'537);
    EXPECT_FALSE(stored[1].isPrimary);
    EXPECT_EQ(stored[2].storage, "inline");
    EXPECT_EQ(stored[2].itemIndex, 1);
    // Row ids rise in the order of the draft.
    EXPECT_LT(*stored[0].id, *stored[1].id);
    EXPECT_LT(*stored[1].id, *stored[2].id);
    EXPECT_EQ(scalar("SELECT byteSize FROM clip"), 65'536 + 65'537 + 10);

    ASSERT_TRUE(stored[1].fileName.has_value());
    EXPECT_EQ(stored[1].fileName->size(), 36u + 4u);
    fs::path file = dir_ / "blobs" / uuidOf(id) / *stored[1].fileName;
    Bytes sealed = test::readFile(file);
    // The payload's 65,537 bytes plus 28 that sealing adds. A run of 64 equal letters would show
    // that the payload was written unencrypted.
    EXPECT_EQ(sealed.size(), 65'565u);
    EXPECT_FALSE(contains(sealed, Bytes(64, 'b')));
    EXPECT_EQ(filesUnder(dir_ / "blobs").size(), 1u);  // no temporary files left
}

TEST_F(VaultTest, TwoLargeRepresentationsShareTheClipFolderAndSmallOnesMakeNone) {
    auto large = vault().insert(draft({rep("public.png", Bytes(70'000, 1)), rep("public.tiff", Bytes(80'000, 2))}, ClipKind::image),
                                false, std::nullopt);
    auto small = vault().insert(draft({text("small")}), false, std::nullopt);
    auto files = filesUnder(dir_ / "blobs" / uuidOf(large));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[0].filename(), files[1].filename());
    EXPECT_FALSE(fs::exists(dir_ / "blobs" / uuidOf(small)));
    std::string uuid = uuidOf(large);
    EXPECT_EQ(uuid.size(), 36u);
    // No hex digit is in lower case, so the folder is named by the upper-case form, which matters
    // on a case-sensitive file system.
    EXPECT_EQ(uuid.find_first_of("abcdef"), std::string::npos);
}

TEST_F(VaultTest, ClipRowCarriesTheDraftAndTheCallersFlags) {
    auto expires = at(1'800'000'000);
    auto id = vault().insert(draft({text("x")}, ClipKind::code, at(1'700'000'123), "com.example.editor", "Editor"), true,
                             expires);
    // Reads the row by SQL, so the columns are checked as stored. at(0) throws if the insert left
    // no such row.
    auto clip = vault_->dbPool()->read([&](Connection& c) {
        auto s = c.prepare("SELECT * FROM clip WHERE id = ?");
        s.bindAll(id);
        return fetchClipRecords(s).at(0);
    });
    EXPECT_EQ(clip.kind, "code");
    EXPECT_EQ(clip.sourceBundleID, "com.example.editor");
    EXPECT_EQ(clip.sourceAppName, "Editor");
    EXPECT_EQ(clip.capturedAt, at(1'700'000'123));
    EXPECT_EQ(clip.expiresAt, expires);
    EXPECT_TRUE(clip.containedSecret);
    EXPECT_FALSE(clip.pinned);
    EXPECT_FALSE(clip.lastUsedAt.has_value());
    EXPECT_EQ(clip.useCount, 0);
    EXPECT_FALSE(clip.collectionID.has_value());
}

TEST_F(VaultTest, FullTextRowJoinsTheSearchableTexts) {
    auto both = vault().insert(draft({text("hello"), rep("public.html", bytesOf("<p>hello &amp; bye</p>"))}), false,
                               std::nullopt);
    // The texts are joined by a space in draft order, after the tags are dropped and &amp; is
    // decoded.
    EXPECT_EQ(ftsText(both), "hello hello & bye");
    auto image = vault().insert(draft({rep("public.png", Bytes(100, 7))}, ClipKind::image), false, std::nullopt);
    EXPECT_EQ(ftsText(image), std::nullopt);
    // Markup without any text leaves nothing to index, so there is no full-text row at all rather
    // than an empty one.
    auto onlyTags = vault().insert(draft({rep("public.html", bytesOf("<br><img src=x>"))}), false, std::nullopt);
    EXPECT_EQ(ftsText(onlyTags), std::nullopt);
    // Text of a payload stored as a file is indexed too.
    std::string longText(70'000, 'z');
    auto large = vault().insert(draft({text(longText)}), false, std::nullopt);
    EXPECT_EQ(ftsText(large), longText);
    // A draft without representations is still stored, as a clip row of size 0 with nothing in the
    // other two tables.
    auto empty = vault().insert(draft({}), false, std::nullopt);
    EXPECT_EQ(scalar("SELECT byteSize FROM clip WHERE id = " + std::to_string(empty)), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM representation WHERE clipID = " + std::to_string(empty)), 0);
    EXPECT_EQ(ftsText(empty), std::nullopt);
}

TEST_F(VaultTest, FailureWritingTheSecondBlobLeavesNoRows) {
    vault().insert(draft({text("before")}), false, std::nullopt);
    // The failing writer comes in after the first clip is stored, so that clip's rows are the 1
    // expected in each count below. Payloads of 70,000 bytes are over the inline limit, so both go
    // through the writer.
    reopen(std::make_shared<FailingBlobWriter>(2));
    try {
        vault().insert(draft({rep("public.png", Bytes(70'000, 1)), rep("public.tiff", Bytes(70'000, 2))}), false,
                       std::nullopt);
        FAIL() << "insert succeeded";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::no_space_on_device));
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM clip"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM representation"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM clip_fts"), 1);
    // The first file went with its clip folder: nothing would ever list it.
    EXPECT_TRUE(filesUnder(dir_ / "blobs").empty());
    EXPECT_TRUE(fs::is_empty(dir_ / "blobs"));
    // The vault goes on working.
    auto id = vault().insert(draft({text("after")}), false, std::nullopt);
    EXPECT_EQ(vault().primaryRepresentation(id)->data, bytesOf("after"));
}

TEST_F(VaultTest, FailedConstraintRollsBackTheWholeInsert) {
    // A row the database refuses half-way (NULL uti is impossible through the API, so a
    // trigger stands in for a failing statement) leaves nothing of the draft behind.
    vault_->dbPool()->write([](Connection& c) {
        // A temporary trigger exists only on the connection that created it, so it fires below
        // only because the insert runs on this same writing connection.
        c.execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON representation WHEN NEW.uti = 'bad' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
    // The first representation does not meet the trigger's condition and the second does, so the
    // failure comes after part of the draft was written.
    EXPECT_THROW(vault().insert(draft({text("ok"), rep("bad", bytesOf("x"))}), false, std::nullopt), DatabaseError);
    EXPECT_EQ(scalar("SELECT count(*) FROM clip"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM representation"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM clip_fts"), 0);
}

TEST_F(VaultTest, WrongKeyAndDamagedFilesFailWithoutTouchingData) {
    auto id = vault().insert(draft({text("keep me")}), false, std::nullopt);
    vault_.reset();
    Bytes before = test::readFile(dir_ / "vault.sqlite");

    // Anything the library prints would show up in the comparison with an empty text. ADD_FAILURE
    // lets the test go on, so the capture is also ended when the vault opens by mistake.
    testing::internal::CaptureStderr();
    try {
        Vault wrong(dir_.path(), SymmetricKey(keyBytes(9)));
        ADD_FAILURE() << "opened under the wrong key";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_NOTADB);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(test::readFile(dir_ / "vault.sqlite"), before);
    EXPECT_TRUE(fs::is_directory(dir_ / "blobs"));

    reopen();
    EXPECT_EQ(vault().primaryRepresentation(id)->data, bytesOf("keep me"));
    EXPECT_EQ(vault().count(), 1);
}

// Another vault's write-ahead log left beside the file (copied along, restored from a backup)
// is never copied into it: whether it fails the opening (it holds the file's first page) or
// only the reads of the pages it holds, the file and the log stay as they were, so the vault
// opens again once the stray log is taken away. The vault's own log, left by a program that
// did not close, is read back and copied in as before.
TEST_F(VaultTest, ALogLeftBesideTheFileIsCopiedInOnlyWhenItIsTheFilesOwn) {
    // With the 50 fillers this makes the 51 clips counted after each round.
    auto id = vault().insert(draft({text("keep me")}), false, std::nullopt);
    for (int i = 0; i < 50; ++i) vault().insert(draft({text("filler " + std::to_string(i))}), false, std::nullopt);
    vault_.reset();
    const Bytes before = test::readFile(dir_ / "vault.sqlite");
    // Takes the log together with its -shm index and replaces those already there. copy_file
    // throws when a source is missing, so the vault copied from must still be open: SQLite removes
    // both files at a clean close.
    const auto copyLog = [](const fs::path& from, const fs::path& to) {
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::copy_file(from / (std::string("vault.sqlite") + suffix), to / (std::string("vault.sqlite") + suffix),
                          fs::copy_options::overwrite_existing);
        }
    };

    struct Case {
        const char* name;
        // Writes into the other vault, open, what its log then holds.
        std::function<void(Vault&)> change;
    };
    for (const Case& c : {
             Case{"a new vault's log (its first page in it)", {}},
             Case{"one changed page of a vault like this one",
                  [](Vault& other) {
                      other.dbPool()->write([](Connection& db) { db.execute("UPDATE clip SET pinned = 1 WHERE id = 1"); });
                  }},
         }) {
        SCOPED_TRACE(c.name);
        TempDir otherDir;
        auto other = std::make_unique<Vault>(otherDir.path(), SymmetricKey(keyBytes(9)));
        for (int i = 0; i < 51; ++i) other->insert(draft({text("other " + std::to_string(i))}), false, std::nullopt);
        // Without a change the log still holds the pages written since the vault was created. With
        // one, closing and reopening first clears those out, so the first page does not come along
        // and the opening can succeed.
        if (c.change) {
            other.reset();  // closed: its log copied in and gone
            other = std::make_unique<Vault>(otherDir.path(), SymmetricKey(keyBytes(9)));
            c.change(*other);
        }
        // Copied while the other vault is open: its log holds its newest pages.
        copyLog(otherDir.path(), dir_.path());
        const Bytes strayLog = test::readFile(dir_ / "vault.sqlite-wal");
        ASSERT_FALSE(strayLog.empty());

        testing::internal::CaptureStderr();
        try {
            // Either the opening throws and the rest is skipped, or it succeeds, the log stays
            // untrusted and the list fails on the foreign pages. A clip inserted in that state can
            // reach the log only, which is why 51 are counted once the log is removed.
            reopen();
            vault_->checkLeftLog();
            EXPECT_FALSE(vault_->dbPool()->logTrusted());
            EXPECT_THROW(vault().recent(ClipFilters::none, 100), DatabaseError);
            vault().insert(draft({text("copied meanwhile")}), false, std::nullopt);
        } catch (const DatabaseError&) {
            // The log holds the file's first page: the opening itself fails.
        }
        // Closed before the comparison, because a close is when a log would normally be copied
        // into the file. The captured output is dropped, not checked.
        vault_.reset();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(test::readFile(dir_ / "vault.sqlite"), before) << "the other vault's pages were written into the file";
        ASSERT_TRUE(fs::exists(dir_ / "vault.sqlite-wal"));

        fs::remove(dir_ / "vault.sqlite-wal");
        fs::remove(dir_ / "vault.sqlite-shm");
        reopen();
        EXPECT_EQ(vault().count(), 51);
        EXPECT_EQ(vault().primaryRepresentation(id)->data, bytesOf("keep me"));
        vault_.reset();
    }

    // The vault's own log, as a program that did not close leaves it.
    TempDir crashed;
    reopen();
    // The 52nd clip. The files are copied before vault_ closes, since closing would copy the log
    // in and leave nothing to read back.
    const std::int64_t late = vault().insert(draft({text("stored last")}), false, std::nullopt);
    for (const char* name : {"vault.sqlite", "vault.sqlite-wal", "vault.sqlite-shm"}) {
        fs::copy_file(dir_ / name, crashed / name);
    }
    fs::copy(dir_ / "blobs", crashed / "blobs", fs::copy_options::recursive);
    vault_.reset();
    {
        Vault again(crashed.path(), key_);
        // Even the vault's own log starts out untrusted; checkLeftLog settles it. The inner block
        // closes this vault so that the check after it can find the log gone.
        EXPECT_FALSE(again.dbPool()->logTrusted());
        again.checkLeftLog();
        EXPECT_TRUE(again.dbPool()->logTrusted());
        EXPECT_EQ(again.count(), 52);
    }
    EXPECT_FALSE(fs::exists(crashed / "vault.sqlite-wal")) << "the log was not copied in at the close";
    Vault reopened(crashed.path(), key_);
    EXPECT_EQ(reopened.primaryRepresentation(late)->data, bytesOf("stored last"));
}

TEST_F(VaultTest, TruncatedOrTamperedDatabaseGivesADatabaseError) {
    // 400,000 bytes of text, so that cutting the file in half takes away pages that hold clips.
    for (int i = 0; i < 200; ++i) vault().insert(draft({text(std::string(2000, 'a' + i % 26))}), false, std::nullopt);
    vault_.reset();
    Bytes original = test::readFile(dir_ / "vault.sqlite");
    ASSERT_GT(original.size(), 100'000u);

    Bytes truncated(original.begin(), original.begin() + static_cast<long>(original.size() / 2));
    Bytes tampered = original;
    tampered[tampered.size() - 5000] ^= 0x40;
    for (const Bytes* damaged : {&truncated, &tampered}) {
        test::writeFile(dir_ / "vault.sqlite", *damaged);
        testing::internal::CaptureStderr();
        bool failed = false;
        // The damage may come to light at the opening, in the list or in the search, depending on
        // the page hit, so one block covers all three. The limits of 1,000 are above the 200 clips
        // stored.
        try {
            reopen();
            vault().recent(ClipFilters::none, 1000);
            vault().search("a", ClipFilters::none, 1000);
        } catch (const DatabaseError& error) {
            failed = true;
            EXPECT_TRUE(error.resultCode() == SQLITE_CORRUPT || error.resultCode() == SQLITE_NOTADB) << error.what();
        }
        vault_.reset();
        EXPECT_TRUE(failed);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(test::readFile(dir_ / "vault.sqlite"), *damaged);
    }
}

TEST_F(VaultTest, ReopeningKeepsClipsAndAppliesNoMigrationAgain) {
    auto id = vault().insert(draft({text("persisted")}), false, std::nullopt);
    reopen();
    reopen();
    // The file has now been opened three times, and four identifiers mean that none was recorded
    // twice. The number has to grow when a migration is added.
    EXPECT_EQ(Migrator::appliedIdentifiers(*vault_->dbPool()).size(), 4u);
    EXPECT_EQ(vault().count(), 1);
    EXPECT_EQ(vault().primaryRepresentation(id)->data, bytesOf("persisted"));
}

}  // namespace
}  // namespace tovra
