// The vault's files as the disk holds them: private modes whatever the umask, deleted text
// gone from the full-text index, and deletes that still work on a full disk.
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "database/DatabaseError.h"
#include "database/EncryptedDatabase.h"
#include "tests/vault/SmallDisk.h"
#include "tests/vault/VaultFixture.h"
#include "vault/VaultSchema.h"

namespace tovra {
namespace {

using namespace test;
namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

struct StoredClips {
    std::int64_t large = 0;  // a picture in a sealed payload file; expires at(100)
    std::int64_t small = 0;  // inline
    std::int64_t kept = 0;   // inline
};

StoredClips storeThree(Vault& vault) {
    StoredClips ids;
    ids.large = vault.insert(draft({rep("public.png", Bytes(200'000, 7))}, ClipKind::image), false, at(100));
    ids.small = vault.insert(draft({text("a small one")}), false, std::nullopt);
    ids.kept = vault.insert(draft({text("kept words")}), false, std::nullopt);
    return ids;
}

// Every delete of the vault, by name, on the clips storeThree made; how many clips remain.
struct Removal {
    const char* name;
    std::function<void(Vault&, const StoredClips&)> run;
    std::int64_t remaining;
};

const std::vector<Removal>& everyRemoval() {
    static const std::vector<Removal> removals{
        {"deleteClip", [](Vault& v, const StoredClips& ids) { v.deleteClip(ids.large); }, 2},
        {"deleteMany", [](Vault& v, const StoredClips& ids) { v.deleteMany({ids.large, ids.small}); }, 1},
        {"sweepExpired", [](Vault& v, const StoredClips&) { v.sweepExpired(at(200)); }, 2},
        {"clearHistory", [](Vault& v, const StoredClips&) { v.clearHistory(); }, 0},
        {"panicWipe", [](Vault& v, const StoredClips&) { v.panicWipe(); }, 0},
    };
    return removals;
}

class VaultFilesTest : public ::testing::Test {
protected:
    TempDir dir;
    SymmetricKey key{keyBytes()};
};

// A vault made under a lax umask is the user's alone all the same, and the modes of one an
// earlier version made so are put right, rather than resting on the data folder above them
// happening to be private.
TEST_F(VaultFilesTest, FilesAndFoldersArePrivateWhateverTheUmask) {
    ScopedUmask lax(022);
    const fs::path folder = dir / "data" / "Tovra";
    fs::path payloadFolder, payload;
    auto expectPrivate = [&] {
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(folder / "blobs"), 0700u);
        for (const char* name : {"vault.sqlite", "vault.sqlite-wal", "vault.sqlite-shm"}) {
            EXPECT_EQ(modeOf(folder / name), 0600u) << name;
        }
        EXPECT_EQ(modeOf(payloadFolder), 0700u);
        EXPECT_EQ(modeOf(payload), 0600u);
    };
    {
        Vault vault(folder, key);
        storeThree(vault);
        ASSERT_EQ(std::distance(fs::directory_iterator(folder / "blobs"), fs::directory_iterator()), 1);
        payloadFolder = fs::directory_iterator(folder / "blobs")->path();
        payload = fs::directory_iterator(payloadFolder)->path();
        SCOPED_TRACE("made now");
        expectPrivate();
    }

    // As an earlier version left them.
    for (const fs::path& path : {folder, folder / "blobs", payloadFolder}) fs::permissions(path, fs::perms(0755));
    for (const fs::path& path : {folder / "vault.sqlite", payload}) fs::permissions(path, fs::perms(0644));
    Vault reopened(folder, key);
    reopened.makePayloadFilesPrivate();
    SCOPED_TRACE("made earlier");
    expectPrivate();
    EXPECT_EQ(reopened.count(), 3);
}

// How many rows of the full-text index's own tables hold the bytes of `token`.
std::int64_t indexRowsHolding(DatabasePool& pool, const std::string& token) {
    return pool.read([&](Connection& c) {
        std::int64_t rows = 0;
        for (const char* sql : {"SELECT count(*) FROM clip_fts_data WHERE instr(block, CAST(? AS BLOB)) > 0",
                                "SELECT count(*) FROM clip_fts_idx WHERE instr(CAST(term AS BLOB), CAST(? AS BLOB)) > 0",
                                "SELECT count(*) FROM clip_fts_content WHERE instr(CAST(c0 AS BLOB), CAST(? AS BLOB)) > 0"}) {
            auto count = c.prepare(sql);
            count.bindAll(token);
            count.step();
            rows += count.int64(0);
        }
        return rows;
    });
}

constexpr const char* kSecretWord = "zqxvkwjb";

// Whatever removes a clip takes its words out of the full-text index with it, not only once
// later writes happen to merge the index.
TEST_F(VaultFilesTest, ARemovedClipsWordsLeaveTheFullTextIndex) {
    for (const Removal& removal : everyRemoval()) {
        SCOPED_TRACE(removal.name);
        Vault vault(dir / removal.name, key);
        StoredClips ids = storeThree(vault);
        const std::int64_t secret =
            vault.insert(draft({text(std::string("password ") + kSecretWord)}), false, at(100));
        ASSERT_GT(indexRowsHolding(*vault.dbPool(), kSecretWord), 0);

        removal.run(vault, ids);
        vault.deleteClip(secret);  // the sweep and the clears took it already

        EXPECT_EQ(indexRowsHolding(*vault.dbPool(), kSecretWord), 0);
        EXPECT_EQ(vault.search("kept", ClipFilters::none, 10).size(), removal.remaining > 0 ? 1u : 0u);
    }
}

// A vault whose index kept deleted words (made before it deleted securely) loses them at
// its next opening, and deletes securely from then on.
TEST_F(VaultFilesTest, AnEarlierVaultsIndexLosesWhatItsDeletesLeftWhenItOpens) {
    const fs::path folder = dir / "Tovra";
    fs::create_directories(folder);
    {
        EncryptedDatabase earlier(folder / "vault.sqlite", keyBytes());
        makeVaultMigrator().migrate(*earlier.dbPool());
        for (const std::string& sql : {std::string("INSERT INTO clip_fts (rowid, text) VALUES (101, 'kept words')"),
                                       "INSERT INTO clip_fts (rowid, text) VALUES (102, 'password " +
                                           std::string(kSecretWord) + "')",
                                       std::string("DELETE FROM clip_fts WHERE rowid = 102")}) {
            earlier.dbPool()->write([&](Connection& c) { c.execute(sql); });
        }
        ASSERT_GT(indexRowsHolding(*earlier.dbPool(), kSecretWord), 0) << "the words stay without secure delete";
    }

    Vault vault(folder, key);
    EXPECT_EQ(indexRowsHolding(*vault.dbPool(), kSecretWord), 0);
    EXPECT_EQ(vault.dbPool()->read([](Connection& c) {
        auto s = c.prepare("SELECT rowid FROM clip_fts WHERE clip_fts MATCH 'kept'");
        return s.step() ? s.int64(0) : -1;
    }), 101);
    const std::int64_t secret = vault.insert(draft({text(std::string("again ") + kSecretWord)}), false, std::nullopt);
    vault.deleteClip(secret);
    EXPECT_EQ(indexRowsHolding(*vault.dbPool(), kSecretWord), 0);
}

// On a full disk (its last bytes taken by payload files and the write-ahead log) a store
// fails, but every delete still works: deleting is how the user makes room.
TEST_F(VaultFilesTest, EveryDeleteWorksOnAFullDisk) {
    SmallDisk disk(dir.path());
    struct Case {
        Removal removal;
        // Many small writes since the log's last checkpoint, whose room a checkpoint gives back.
        bool busyLog = false;
        // More inline clips, each of a text of 2,000 bytes.
        int moreClips = 0;
    };
    std::vector<Case> cases;
    for (const Removal& removal : everyRemoval()) cases.push_back({removal});
    // No payload file to remove: the room comes from the log alone.
    cases.push_back({{"deleteClip of an inline clip", [](Vault& v, const StoredClips& ids) { v.deleteClip(ids.small); }, 2},
                     true});
    // Far more pages to delete than the log's room: the clips go a few at a time.
    cases.push_back({{"clearHistory of many inline clips", [](Vault& v, const StoredClips&) { v.clearHistory(); }, 0},
                     true,
                     300});
    cases.push_back({{"panicWipe of many inline clips", [](Vault& v, const StoredClips&) { v.panicWipe(); }, 0},
                     true,
                     300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removal.name);
        disk.removeLimit();
        Vault vault(dir / c.removal.name, key);
        const StoredClips ids = storeThree(vault);
        for (int i = 0; i < c.moreClips; ++i) {
            vault.insert(draft({text(std::to_string(i) + std::string(2000, static_cast<char>('a' + i % 26)))}), false,
                         std::nullopt);
        }
        if (c.busyLog) {
            // A vault in use: its pages in the file, and many writes to them in the log since.
            ASSERT_TRUE(vault.dbPool()->checkpointTruncating());
            for (int i = 0; i < 150; ++i) vault.setPinned(ids.kept, i % 2 == 0);
        }
        disk.fillLeaving(0);
        try {
            vault.insert(draft({text("no room for this")}), false, std::nullopt);
            ADD_FAILURE() << "the disk is not full";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.resultCode(), SQLITE_FULL) << error.what();
        }
        const int refusedBefore = disk.refusedWrites();

        EXPECT_NO_THROW(c.removal.run(vault, ids));
        EXPECT_GT(disk.refusedWrites(), refusedBefore) << "the delete never met the full disk";
        EXPECT_EQ(vault.count(), c.removal.remaining);
        disk.removeLimit();
        EXPECT_NO_THROW(vault.insert(draft({text("room again")}), false, std::nullopt));
    }
}

// A store the full disk refuses leaves no payload file behind: nothing would list it, and it
// would keep the room the next copy needs.
TEST_F(VaultFilesTest, AStoreTheDiskRefusesLeavesNoPayloadBehind) {
    SmallDisk disk(dir.path());
    Vault vault(dir / "full", key);
    storeThree(vault);
    const auto payloadFolders = [&] {
        return std::distance(fs::directory_iterator(dir / "full" / "blobs"), fs::directory_iterator());
    };
    ASSERT_EQ(payloadFolders(), 1);
    disk.fillLeaving(0);
    EXPECT_THROW(vault.insert(draft({rep("public.png", Bytes(300'000, 9))}, ClipKind::image), false, std::nullopt),
                 DatabaseError);
    EXPECT_EQ(payloadFolders(), 1);
    EXPECT_EQ(vault.count(), 3);
    disk.removeLimit();
    const std::int64_t stored =
        vault.insert(draft({rep("public.png", Bytes(300'000, 9))}, ClipKind::image), false, std::nullopt);
    EXPECT_EQ(payloadFolders(), 2);
    const std::optional<TypedBytes> picture = vault.primaryRepresentation(stored);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->data.size(), 300'000u);
}

// The vault's files moved, replaced or deleted while it is open: a store is refused (the copy
// would go into a file no later start opens) and writes nothing where the vault was.
TEST_F(VaultFilesTest, AStoreIsRefusedOnceTheVaultsFilesWereMovedReplacedOrDeleted) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> change;
        std::function<void(const fs::path& folder)> undo;  // back as it was, or nothing
    } cases[] = {
        {"folder moved", [](const fs::path& f) { fs::rename(f, fs::path(f) += ".old"); },
         [](const fs::path& f) {
             fs::remove_all(f);  // only the empty blobs folder this test made at the path
             fs::rename(fs::path(f) += ".old", f);
         }},
        {"database deleted", [](const fs::path& f) { fs::remove(f / "vault.sqlite"); }, nullptr},
        {"database replaced by a copy",
         [](const fs::path& f) {
             fs::copy_file(f / "vault.sqlite", f / "copy.sqlite");
             fs::rename(f / "copy.sqlite", f / "vault.sqlite");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / c.name;
        Vault vault(folder, key);
        storeThree(vault);
        c.change(folder);
        fs::create_directories(folder / "blobs");
        const auto entriesBefore = std::distance(fs::directory_iterator(folder / "blobs"), fs::directory_iterator());
        EXPECT_THROW(vault.insert(draft({rep("public.png", Bytes(300'000, 9))}, ClipKind::image), false, std::nullopt),
                     std::runtime_error);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder / "blobs"), fs::directory_iterator()), entriesBefore);
        if (!c.undo) continue;
        c.undo(folder);
        EXPECT_NO_THROW(vault.insert(draft({text("back in place")}), false, std::nullopt));
        EXPECT_EQ(vault.count(), 4);
    }
}

}  // namespace
}  // namespace tovra
