#include "import/MaccyImporter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "database/DatabaseError.h"
#include "tests/support/BytesOf.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const Timestamp referenceDate{978'307'200s};

using test::b;

// A store with the other manager's tables, written through plain SQL.
class Store {
public:
    explicit Store(const fs::path& path, bool withContentTable = true) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open");
        exec("CREATE TABLE ZHISTORYITEM (Z_PK INTEGER, Z_ENT INTEGER, ZNUMBEROFCOPIES INTEGER,"
             " ZAPPLICATION VARCHAR, ZFIRSTCOPIEDAT TIMESTAMP, ZLASTCOPIEDAT TIMESTAMP, ZTITLE VARCHAR)");
        if (withContentTable) {
            exec("CREATE TABLE ZHISTORYITEMCONTENT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZITEM INTEGER,"
                 " ZTYPE VARCHAR, ZVALUE BLOB)");
        }
    }
    ~Store() { sqlite3_close(db_); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string message = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(message + " in " + sql);
        }
    }
    // `key`, `app` and `time` are SQL literals so tests can store any type.
    void item(const std::string& key, const std::string& app, const std::string& time) {
        exec("INSERT INTO ZHISTORYITEM (Z_PK, ZAPPLICATION, ZLASTCOPIEDAT) VALUES (" + key + ", " + app + ", " + time + ")");
    }
    void content(std::int64_t item, const std::optional<std::string>& type, const std::optional<Bytes>& value) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO ZHISTORYITEMCONTENT (ZITEM, ZTYPE, ZVALUE) VALUES (?, ?, ?)", -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, item);
        if (type) sqlite3_bind_text(stmt, 2, type->data(), static_cast<int>(type->size()), SQLITE_TRANSIENT);
        if (value) sqlite3_bind_blob(stmt, 3, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
        if (value && value->empty()) sqlite3_bind_zeroblob(stmt, 3, 0);
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw std::runtime_error("insert");
    }

private:
    sqlite3* db_ = nullptr;
};

// Every file of a folder with its size, modification time and bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto mtime = entry.last_write_time().time_since_epoch().count();
        files[entry.path().filename().string()] = std::to_string(mtime) + ":" + bytes;
    }
    return files;
}

std::vector<std::string> utis(const ClipDraft& draft) {
    std::vector<std::string> out;
    for (const auto& rep : draft.representations) out.push_back(rep.uti());
    return out;
}

class MaccyImporterTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::TempDir tmp;  // the importer's private copies go here and must not be left behind
    test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
    fs::path storePath = dir / "Storage.sqlite";
    MaccyImporter importer;
};

TEST_F(MaccyImporterTest, ItemsComeOldestFirstWithConvertedTimesAndStoredNames) {
    {
        Store store(storePath);
        store.item("1", "'Safari'", "723000000.25");
        store.item("2", "NULL", "NULL");
        store.item("3", "' Terminal '", "-10");
        for (std::int64_t key : {1, 2, 3}) store.content(key, "public.utf8-plain-text", b("item " + std::to_string(key)));
    }
    const auto before = std::chrono::system_clock::now();
    const auto drafts = importer.importDrafts(storePath);
    const auto after = std::chrono::system_clock::now();

    ASSERT_EQ(drafts.size(), 3u);
    EXPECT_EQ(drafts[0].representations[0].payload().data(), b("item 2"));  // NULL time first, stamped now
    EXPECT_GE(drafts[0].capturedAt, before);
    EXPECT_LE(drafts[0].capturedAt, after);
    EXPECT_FALSE(drafts[0].sourceAppName);
    EXPECT_EQ(drafts[1].capturedAt, referenceDate - 10s);
    EXPECT_EQ(drafts[1].sourceAppName, " Terminal ");
    EXPECT_EQ(drafts[2].capturedAt, referenceDate + 723'000'000s + 250ms);
    EXPECT_EQ(drafts[2].sourceAppName, "Safari");
    for (const auto& d : drafts) {
        EXPECT_FALSE(d.sourceBundleID);
        EXPECT_FALSE(d.isConcealedHint);
        EXPECT_EQ(d.representations[0].itemIndex(), 0);
    }
}

TEST_F(MaccyImporterTest, FractionalTimesKeepEveryMillisecond) {
    // Present-day times hold about 8e8 s; in nanoseconds they exceed a double's exact range.
    struct Case {
        const char* stored;
        Timestamp expected;
    };
    const std::vector<Case> cases = {
        {"812345678.125", referenceDate + 812'345'678s + 125ms},
        {"723000000.001", referenceDate + 723'000'000s + 1ms},
        {"799999999.999", referenceDate + 799'999'999s + 999ms},
        {"-10.5", referenceDate - 10s - 500ms},
    };
    {
        Store store(storePath);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            store.item(std::to_string(i + 1), "NULL", cases[i].stored);
            store.content(static_cast<std::int64_t>(i + 1), "public.utf8-plain-text", b(cases[i].stored));
        }
    }
    const auto drafts = importer.importDrafts(storePath);
    ASSERT_EQ(drafts.size(), cases.size());
    for (const auto& draft : drafts) {
        const std::string stored(draft.representations[0].payload().data().begin(),
                                 draft.representations[0].payload().data().end());
        const auto match = std::find_if(cases.begin(), cases.end(), [&](const Case& c) { return stored == c.stored; });
        ASSERT_NE(match, cases.end());
        // The vault keeps milliseconds, floored: the floor must be the stored millisecond.
        EXPECT_EQ(std::chrono::floor<std::chrono::milliseconds>(draft.capturedAt), match->expected) << stored;
    }
}

TEST_F(MaccyImporterTest, ContentRowsBecomeDraftsByTheCaptureRules) {
    {
        Store store(storePath);
        for (int key = 1; key <= 4; ++key) store.item(std::to_string(key), "NULL", std::to_string(key));
        // 1: text and a large image.
        store.content(1, "public.utf8-plain-text", b("a photo"));
        store.content(1, "public.png", Bytes(70'000, 0x89));
        // 2: nothing but NULLs and empty bytes.
        store.content(2, std::nullopt, b("x"));
        store.content(2, "public.utf8-plain-text", std::nullopt);
        store.content(2, "public.html", Bytes{});
        // 3: markers are imported like any type; a repeated type keeps the later row.
        store.content(3, "org.nspasteboard.ConcealedType", b("1"));
        store.content(3, "public.utf8-plain-text", b("first"));
        store.content(3, "public.utf8-plain-text", b("hunter2"));
        // 4: no content rows at all.
    }
    const auto drafts = importer.importDrafts(storePath);
    ASSERT_EQ(drafts.size(), 2u);
    EXPECT_EQ(drafts[0].kind, ClipKind::image);
    EXPECT_EQ(utis(drafts[0]), (std::vector<std::string>{"public.png", "public.utf8-plain-text"}));
    EXPECT_TRUE(drafts[0].representations[0].payload().isBlob());
    EXPECT_TRUE(drafts[0].representations[1].payload().isInline());
    EXPECT_EQ(drafts[1].kind, ClipKind::text);
    EXPECT_EQ(utis(drafts[1]), (std::vector<std::string>{"public.utf8-plain-text", "org.nspasteboard.ConcealedType"}));
    EXPECT_EQ(drafts[1].representations[0].payload().data(), b("hunter2"));
}

TEST_F(MaccyImporterTest, StoresWithoutTheTablesOrRowsGiveAnEmptyList) {
    { Store store(storePath, /*withContentTable=*/false); store.item("1", "NULL", "1"); }
    EXPECT_TRUE(importer.importDrafts(storePath).empty());

    const fs::path emptyTables = dir / "Empty.sqlite";
    { Store store(emptyTables); }
    EXPECT_TRUE(importer.importDrafts(emptyTables).empty());

    const fs::path zeroBytes = dir / "Zero.sqlite";
    std::ofstream(zeroBytes).close();  // SQLite reads an empty file as a database without tables
    EXPECT_TRUE(importer.importDrafts(zeroBytes).empty());
}

TEST_F(MaccyImporterTest, UnreadableStoresThrowTheDatabaseError) {
    const fs::path notADatabase = dir / "notes.sqlite";
    std::ofstream(notADatabase) << std::string(4096, 'n');
    const fs::path missingColumn = dir / "Old.sqlite";
    {
        Store store(missingColumn, false);
        store.exec("DROP TABLE ZHISTORYITEM");
        store.exec("CREATE TABLE ZHISTORYITEM (Z_PK INTEGER, ZAPPLICATION VARCHAR)");
        store.exec("CREATE TABLE ZHISTORYITEMCONTENT (ZITEM INTEGER, ZTYPE VARCHAR, ZVALUE BLOB)");
    }
    struct Case {
        fs::path path;
        int resultCode;
    };
    for (const auto& c : {Case{notADatabase, SQLITE_NOTADB}, Case{missingColumn, SQLITE_ERROR},
                          Case{dir / "absent.sqlite", SQLITE_CANTOPEN}, Case{dir.path(), SQLITE_CANTOPEN}}) {
        try {
            importer.importDrafts(c.path);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.resultCode(), c.resultCode) << c.path << ": " << e.what();
        }
    }
    EXPECT_TRUE(fs::is_empty(tmp.path()));  // no private copy left behind after a failure
    EXPECT_EQ(std::string(4096, 'n').size(), fs::file_size(notADatabase));
}

TEST_F(MaccyImporterTest, ValuesOfTheWrongTypeCountAsAbsent) {
    {
        Store store(storePath);
        store.item("'abc'", "'Skipped'", "1");           // key not an integer: passed over
        store.item("2", "x'4170'", "'yesterday'");        // name is a blob, time is text
        store.item("3", "x'42'", "1e300");                // name is a blob, time out of range
        store.content(2, "public.utf8-plain-text", b("two"));
        store.exec("INSERT INTO ZHISTORYITEMCONTENT (ZITEM, ZTYPE, ZVALUE) VALUES (2, x'07', x'01')");  // type not text
        store.exec("INSERT INTO ZHISTORYITEMCONTENT (ZITEM, ZTYPE, ZVALUE) VALUES (2, 'public.html', 3.5)");  // value a number
        store.exec("INSERT INTO ZHISTORYITEMCONTENT (ZITEM, ZTYPE, ZVALUE) VALUES (3, 'public.utf8-plain-text', 'as text')");
    }
    const auto before = std::chrono::system_clock::now();
    const auto drafts = importer.importDrafts(storePath);
    // SQLite orders numbers before texts, so the item with the numeric time comes first.
    ASSERT_EQ(drafts.size(), 2u);
    EXPECT_EQ(drafts[0].representations[0].payload().data(), b("as text"));
    EXPECT_FALSE(drafts[0].sourceAppName);
    EXPECT_GE(drafts[0].capturedAt, before);
    EXPECT_EQ(utis(drafts[1]), std::vector<std::string>{"public.utf8-plain-text"});
    EXPECT_EQ(drafts[1].representations[0].payload().data(), b("two"));
    EXPECT_FALSE(drafts[1].sourceAppName);
    EXPECT_GE(drafts[1].capturedAt, before);
}

TEST_F(MaccyImporterTest, TheStoreFolderIsLeftExactlyAsItWasEvenWithALiveWriter) {
    // The other manager keeps its store open in WAL mode; recent rows live only in the log.
    Store store(storePath);
    store.exec("PRAGMA journal_mode = WAL");
    store.exec("PRAGMA wal_autocheckpoint = 0");
    store.item("1", "'Editor'", "5");
    store.content(1, "public.utf8-plain-text", b("only in the log"));
    ASSERT_TRUE(fs::exists(storePath.string() + "-wal"));
    const auto before = snapshot(dir.path());

    const auto drafts = importer.importDrafts(storePath);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].representations[0].payload().data(), b("only in the log"));
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST_F(MaccyImporterTest, DetectsTheStoreUnderTheDataFolder) {
    test::TempDir data;
    test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    EXPECT_EQ(importer.displayName(), "Maccy");
    EXPECT_FALSE(importer.detectStore());
    EXPECT_TRUE(importer.importDrafts().empty());

    fs::create_directories(data / "Maccy");
    {
        Store store(data / "Maccy" / "Storage.sqlite");
        store.item("1", "NULL", "1");
        store.content(1, "public.utf8-plain-text", b("hello"));
    }
    EXPECT_EQ(importer.detectStore(), data / "Maccy" / "Storage.sqlite");
    EXPECT_EQ(importer.importDrafts().size(), 1u);

    // Without a usable XDG_DATA_HOME the folder is ~/.local/share.
    test::ScopedEnv relative("XDG_DATA_HOME", "relative/path");
    test::ScopedEnv home("HOME", (data / "home").string());
    EXPECT_FALSE(importer.detectStore());
    fs::create_directories(data / "home" / ".local" / "share" / "Maccy");
    fs::copy_file(data / "Maccy" / "Storage.sqlite", data / "home" / ".local" / "share" / "Maccy" / "Storage.sqlite");
    EXPECT_EQ(importer.detectStore(), data / "home" / ".local" / "share" / "Maccy" / "Storage.sqlite");
}

// Content rows written in any order (a store without the item index, rows of several items
// interleaved) reach their own items, and content of an item the store no longer lists is
// left out.
TEST_F(MaccyImporterTest, ContentRowsInAnyOrderReachTheirOwnItems) {
    {
        Store store(storePath);
        store.item("1", "NULL", "100");
        store.item("2", "NULL", "200");
        store.content(2, "public.utf8-plain-text", b("second"));
        store.content(9, "public.utf8-plain-text", b("of no item"));
        store.content(1, "public.utf8-plain-text", b("first"));
        store.content(2, "public.html", b("<b>second</b>"));
    }
    const auto drafts = importer.importDrafts(storePath);
    ASSERT_EQ(drafts.size(), 2u);
    EXPECT_EQ(drafts[0].representations.front().payload().data(), b("first"));
    EXPECT_EQ(utis(drafts[1]).size(), 2u);
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "the private copy is gone";
}

// A stop asked while a long store is copied or read ends the import soon, in whichever step it
// is, and leaves no private copy behind.
TEST_F(MaccyImporterTest, AStopAskedWhileTheStoreIsReadEndsTheRead) {
    {
        Store store(storePath);
        store.exec("BEGIN");
        for (int key = 1; key <= 3000; ++key) {
            store.item(std::to_string(key), "NULL", std::to_string(key));
            store.content(key, "public.utf8-plain-text", b("item " + std::to_string(key)));
        }
        store.exec("COMMIT");
    }
    ASSERT_EQ(importer.importDrafts(storePath).size(), 3000u);
    for (int asksBeforeStop : {0, 1, 5}) {
        SCOPED_TRACE(asksBeforeStop);
        int asked = 0;
        const ClipImporter::Stopped stopped = [&] { return ++asked > asksBeforeStop; };
        std::size_t read = 0;
        try {
            read = importer.importDrafts(storePath, stopped).size();
        } catch (const std::exception&) {
            read = 0;  // broken off inside the copy or a statement
        }
        EXPECT_LT(read, 3000u);
        EXPECT_LE(asked, asksBeforeStop + 2) << "the read went on asking after the stop";
        EXPECT_TRUE(fs::is_empty(tmp.path()));
    }

    // A store of gigabytes (here mostly a hole) is copied a megabyte at a time, asking between
    // them: the stop ends the copy, not the end of the file.
    fs::resize_file(storePath, fs::file_size(storePath) + (std::uintmax_t(4) << 30));
    int asked = 0;
    EXPECT_THROW(importer.importDrafts(storePath, [&] { return ++asked > 3; }), std::runtime_error);
    EXPECT_EQ(asked, 4);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

}  // namespace
}  // namespace tovra
