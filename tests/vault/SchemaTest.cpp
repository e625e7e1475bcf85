/*
 * Checks that the vault's migrations build the expected schema, carry an older vault forward and
 * undo a step that fails, and that records and date texts come back as they were stored. The
 * database tests each open an encrypted database in their own temporary folder and run a migrator
 * on its pool before they look at the result. For the schema, the live database is turned into
 * text and compared with a golden file. The date test needs no database, but the record tests rest
 * on the same format, since capture times are stored as text.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"
#include "tests/support/VaultTestSupport.h"
#include "database/DatabaseError.h"
#include "database/DateText.h"
#include "database/EncryptedDatabase.h"
#include "vault/VaultRecords.h"
#include "vault/VaultSchema.h"

namespace tovra {
namespace {

using test::keyBytes;
using test::TempDir;

// A stable text description of every table, column, foreign key and index (the migrator's
// own bookkeeping table left out).
std::string describeSchema(DatabasePool& pool) {
    return pool.read([](Connection& c) {
        std::ostringstream out;
        // Descending type puts a table before its own indexes, as "table" sorts after "index". The
        // filter is on tbl_name, so indexes of the bookkeeping table are left out with it. SQLite
        // stores NULL as the sql of an index it made itself, which coalesce turns into an empty
        // string.
        auto objects = c.prepare(
            "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_master "
            "WHERE tbl_name <> 'tovra_migrations' ORDER BY tbl_name, type DESC, name");
        std::vector<std::tuple<std::string, std::string, std::string, std::string>> rows;
        while (objects.step()) rows.emplace_back(objects.text(0), objects.text(1), objects.text(2), objects.text(3));
        for (const auto& [type, name, table, sql] : rows) {
            if (type == "index") {
                // An empty sql marks an index that SQLite created for a UNIQUE or PRIMARY KEY
                // constraint.
                out << "index " << name << " on " << table << (sql.empty() ? " (automatic)" : "") << "\n";
                auto info = c.prepare("SELECT name FROM pragma_index_info(?) ORDER BY seqno");
                info.bindAll(name);
                while (info.step()) out << "  column " << info.text(0) << "\n";
                continue;
            }
            out << type << " " << name << "\n";
            // A virtual table's options, such as a tokenizer, do not show among its columns, so
            // the whole statement goes into the description.
            if (sql.rfind("CREATE VIRTUAL TABLE", 0) == 0) out << "  sql " << sql << "\n";
            // Unlike table_info, table_xinfo also lists hidden and generated columns. "notnull" is
            // quoted because SQLite has a keyword of that name.
            auto columns = c.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_xinfo(?)");
            columns.bindAll(name);
            while (columns.step()) {
                // Gives lines such as "  column uuid TEXT NOT NULL". pk is the column's place in
                // the primary key, counted from 1, so any nonzero value marks a key column.
                out << "  column " << columns.text(0) << (columns.text(1).empty() ? "" : " " + columns.text(1))
                    << (columns.int64(2) ? " NOT NULL" : "")
                    << (columns.isNull(3) ? "" : " DEFAULT " + columns.text(3))
                    << (columns.int64(4) ? " PRIMARY KEY" : "") << "\n";
            }
            if (sql.find("AUTOINCREMENT") != std::string::npos) out << "  autoincrement\n";
            // The quoted names are SQL keywords. "to" is NULL when a foreign key names no parent
            // column, and then prints as empty parentheses.
            auto keys = c.prepare(
                "SELECT \"from\", \"table\", coalesce(\"to\", ''), on_delete FROM pragma_foreign_key_list(?) ORDER BY id");
            keys.bindAll(name);
            while (keys.step()) {
                out << "  foreign key " << keys.text(0) << " -> " << keys.text(1) << "(" << keys.text(2)
                    << ") ON DELETE " << keys.text(3) << "\n";
            }
        }
        return out.str();
    });
}

std::filesystem::path goldenPath() {
    // Without the variable the path is relative to the working directory, so the tests must then
    // run from the top of the source tree.
    const char* source = std::getenv("TOVRA_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "tests/vault/golden/vault-schema.txt";
}

// Returns -1 when there is no row, which keeps a search without a match apart from a count of 0.
std::int64_t scalar(DatabasePool& pool, const std::string& sql) {
    return pool.read([&](Connection& c) {
        auto s = c.prepare(sql);
        return s.step() ? s.int64(0) : -1;
    });
}

TEST(VaultSchema, MatchesTheGoldenDescription) {
    TempDir dir;
    EncryptedDatabase db(dir / "vault.sqlite", keyBytes());
    makeVaultMigrator().migrate(*db.dbPool());
    std::string actual = describeSchema(*db.dbPool());
    // Set to any value, even an empty one, the variable rewrites the golden file. The temporary
    // stream closes at the end of its statement, so the read below sees the complete new text and
    // the comparison passes in that run.
    if (std::getenv("TOVRA_UPDATE_GOLDEN")) {
        std::ofstream(goldenPath()) << actual;
    }
    std::ifstream in(goldenPath());
    ASSERT_TRUE(in) << goldenPath();
    std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(Migrator::appliedIdentifiers(*db.dbPool()),
              (std::vector<std::string>{"v1", "v2_collections", "v3_snippets", "v4_pasteboard_items"}));
}

// A vault written before collections, snippets and pasteboard items existed catches up
// without losing a row, and a second run applies nothing (re-running "v1" would fail).
TEST(VaultSchema, OldVaultMigratesForwardWithoutLosingRows) {
    TempDir dir;
    auto path = dir / "vault.sqlite";
    {
        // The inner scope closes this database before the same file is opened again, so the later
        // migrations start from what was stored on disk.
        EncryptedDatabase db(path, keyBytes());
        Migrator onlyFirst;
        // The name must be the one the full migrator uses, or that one would not recognise the
        // step as applied and would run it again.
        onlyFirst.registerMigration("v1", VaultSchema::v1);
        onlyFirst.migrate(*db.dbPool());
        db.dbPool()->write([](Connection& c) {
            // Only columns of the first schema are named. The clips get the ids 1 and 2 in the
            // order of insertion, and the representations and the search row refer to them by
            // those numbers.
            c.execute(
                "INSERT INTO clip (uuid, kind, pinned, capturedAt, byteSize) VALUES "
                "('A', 'text', 0, '2024-01-02 03:04:05.678', 5), ('B', 'image', 1, '2024-01-03 00:00:00.000', 9);"
                "INSERT INTO representation (clipID, uti, storage, inlineData, byteSize, isPrimary) VALUES "
                "(1, 'public.utf8-plain-text', 'inline', x'68656c6c6f', 5, 1), (2, 'public.png', 'inline', x'00', 1, 1);"
                "INSERT INTO clip_fts (rowid, text) VALUES (1, 'hello')");
        });
    }
    EncryptedDatabase db(path, keyBytes());
    makeVaultMigrator().migrate(*db.dbPool());
    makeVaultMigrator().migrate(*db.dbPool());
    auto& pool = *db.dbPool();
    // Both old rows must have come through the added columns with their starting values: no
    // collection here, and item index 0 in the next check.
    EXPECT_EQ(scalar(pool, "SELECT count(*) FROM clip WHERE collectionID IS NULL"), 2);
    EXPECT_EQ(scalar(pool, "SELECT count(*) FROM representation WHERE itemIndex = 0"), 2);
    EXPECT_EQ(scalar(pool, "SELECT rowid FROM clip_fts WHERE clip_fts MATCH 'hello'"), 1);
    EXPECT_EQ(Migrator::appliedIdentifiers(pool).size(), 4u);
    auto clips = pool.read([](Connection& c) {
        auto s = c.prepare("SELECT * FROM clip ORDER BY id");
        return fetchClipRecords(s);
    });
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].uuid, "A");
    EXPECT_EQ(formatDateText(clips[0].capturedAt), "2024-01-02 03:04:05.678");
    EXPECT_TRUE(clips[1].pinned);
}

TEST(Migrator, FailingMigrationRollsBackAloneAndKeepsEarlierOnes) {
    TempDir dir;
    EncryptedDatabase db(dir / "vault.sqlite", keyBytes());
    Migrator migrator;
    migrator.registerMigration("a", [](Connection& c) { c.execute("CREATE TABLE a(x)"); });
    // The first statement succeeds before the second fails, so there is a half-done step to undo.
    // Table b must be gone afterwards, while "a", committed on its own, stays.
    migrator.registerMigration("b", [](Connection& c) {
        c.execute("CREATE TABLE b(x)");
        c.execute("CREATE TABLE a(x)");  // already exists
    });
    EXPECT_THROW(migrator.migrate(*db.dbPool()), DatabaseError);
    EXPECT_EQ(Migrator::appliedIdentifiers(*db.dbPool()), std::vector<std::string>{"a"});
    EXPECT_EQ(scalar(*db.dbPool(), "SELECT count(*) FROM sqlite_master WHERE name = 'b'"), 0);
}

TEST(VaultRecords, RoundTripConstraintsAndDecodingErrors) {
    TempDir dir;
    EncryptedDatabase db(dir / "vault.sqlite", keyBytes());
    makeVaultMigrator().migrate(*db.dbPool());
    auto& pool = *db.dbPool();

    ClipRecord clip;
    clip.uuid = "0A1B2C3D-0000-4000-8000-000000000001";
    clip.kind = "text";
    // A whole number of milliseconds, because the stored text holds nothing finer and the record
    // read back must compare equal.
    clip.capturedAt = Timestamp(std::chrono::milliseconds(1'700'000'000'123));
    clip.expiresAt = clip.capturedAt + std::chrono::hours(1);
    clip.byteSize = 3;
    pool.write([&](Connection& c) { insert(c, clip); });
    // The insert writes the new id into the record it was given; the comparison with the row read
    // back relies on that.
    ASSERT_TRUE(clip.id.has_value());
    auto back = pool.read([](Connection& c) {
        auto s = c.prepare("SELECT * FROM clip");
        return fetchClipRecords(s);
    });
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], clip);

    ClipRecord duplicate = clip;
    // With the id cleared, the insert can only clash on the uuid, not on the primary key.
    duplicate.id.reset();
    try {
        pool.write([&](Connection& c) { insert(c, duplicate); });
        ADD_FAILURE() << "duplicate uuid accepted";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_CONSTRAINT);
    }

    pool.write([](Connection& c) {
        // Plain SQL gets past the record type. The table takes the text as it is, so the bad date
        // comes to light only when the row is decoded.
        c.execute("INSERT INTO clip (uuid, kind, capturedAt) VALUES ('X', 'text', 'yesterday')");
    });
    EXPECT_THROW(pool.read([](Connection& c) {
        auto s = c.prepare("SELECT * FROM clip WHERE uuid = 'X'");
        return fetchClipRecords(s);
    }), RowDecodingError);
}

TEST(DateText, FormatsUtcWithMillisecondsAndParsesBack) {
    using namespace std::chrono;
    struct Case {
        Timestamp time;
        const char* text;
    };
    // The last case lies before the epoch: -1 ms must round down to the second before and give
    // .999, where cutting towards zero would give second 0 with a negative rest.
    const Case cases[] = {
        {Timestamp{}, "1970-01-01 00:00:00.000"},
        {Timestamp(milliseconds(951'782'400'007)), "2000-02-29 00:00:00.007"},
        {Timestamp(milliseconds(1'700'000'000'999)), "2023-11-14 22:13:20.999"},
        {Timestamp(milliseconds(-1)), "1969-12-31 23:59:59.999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDateText(c.time), c.text);
        EXPECT_EQ(parseDateText(c.text), c.time) << c.text;
    }
    // Sub-millisecond parts are dropped, never rounded up into the next millisecond.
    EXPECT_EQ(formatDateText(Timestamp(microseconds(1'999))), "1970-01-01 00:00:00.001");
    // The 30th of February has the right shape and fails only as a calendar date, so the parser
    // has to check the day against its month.
    for (const char* bad : {"", "2023-11-14", "2023-02-30 00:00:00.000", "2023-11-14T22:13:20.999", "2023-11-14 24:00:00"}) {
        EXPECT_FALSE(parseDateText(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace tovra
