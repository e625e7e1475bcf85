#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/database/BusyConnection.h"
#include "tests/support/TempDir.h"
#include "tests/support/VaultTestSupport.h"
#include "database/DatabaseError.h"
#include "database/EncryptedDatabase.h"
#include "database/ReadInterrupt.h"

namespace tovra {
namespace {

using test::BusyConnection;
using test::keyBytes;
using test::TempDir;

// The connection's page cache in KiB.
std::int64_t cacheKiB(Connection& c) {
    auto s = c.prepare("PRAGMA cache_size");
    return s.step() ? -s.int64(0) : 0;
}

TEST(EncryptedDatabase, RawKeyTextIsLowercaseHexWithLeadingZeros) {
    Bytes key(32, 0);
    key[0] = 0x0a;
    key[1] = 0xff;
    key[31] = 0x01;
    std::string text = EncryptedDatabase::rawKeyText(key);
    ASSERT_EQ(text.size(), 67u);
    EXPECT_EQ(text.substr(0, 6), "x'0aff");
    EXPECT_EQ(text.substr(62), "0001'");
    EXPECT_EQ(text.find_first_of("ABCDEF"), std::string::npos);
}

TEST(EncryptedDatabase, NewFileIsAnEmptyEncryptedDatabase) {
    TempDir dir;
    EncryptedDatabase db(dir / "vault.sqlite", keyBytes());
    EXPECT_EQ(db.sanityCheck(), 0);
    auto version = db.cipherProviderVersion();
    ASSERT_TRUE(version.has_value());
    EXPECT_NE(version->find("OpenSSL"), std::string::npos);
    db.dbPool()->write([](Connection& c) { c.execute("CREATE TABLE t(x)"); });
    EXPECT_EQ(db.sanityCheck(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "vault.sqlite-wal"));
}

// Wrong keys, foreign files and damaged files all end in SQLITE_NOTADB during opening,
// print nothing (SQLCipher logs to stderr by default) and leave the file as it was.
TEST(EncryptedDatabase, UnreadableFilesFailCleanlyAndStayUntouched) {
    TempDir dir;
    auto path = dir / "vault.sqlite";
    {
        EncryptedDatabase db(path, keyBytes(1));
        db.dbPool()->write([](Connection& c) { c.execute("CREATE TABLE t(x); INSERT INTO t VALUES (42)"); });
    }
    Bytes original = test::readFile(path);

    struct Case {
        const char* name;
        Bytes fileContents;
        Bytes key;
    };
    Bytes notADatabase = test::bytesOf(std::string(4096, 'z'));
    Bytes headerFlipped = original;
    headerFlipped[100] ^= 0x01;
    std::vector<Case> cases = {
        {"wrong key", original, keyBytes(2)},
        {"not a database", notADatabase, keyBytes(1)},
        {"first page altered", headerFlipped, keyBytes(1)},
        {"truncated to 10 bytes", Bytes(original.begin(), original.begin() + 10), keyBytes(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(path, c.fileContents);
        testing::internal::CaptureStderr();
        try {
            EncryptedDatabase db(path, c.key);
            db.sanityCheck();
            ADD_FAILURE() << "opening succeeded";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.resultCode(), SQLITE_NOTADB) << error.what();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(test::readFile(path), c.fileContents);
    }

    test::writeFile(path, original);
    EncryptedDatabase db(path, keyBytes(1));
    EXPECT_EQ(db.dbPool()->read([](Connection& c) {
        auto s = c.prepare("SELECT x FROM t");
        return s.step() ? s.int64(0) : -1;
    }), 42);
}

// Every connection, readers opened later included, is keyed and prepared the same way.
TEST(EncryptedDatabase, ConcurrentReadersAreKeyedAndPrepared) {
    TempDir dir;
    EncryptedDatabase db(dir / "vault.sqlite", keyBytes());
    db.dbPool()->write([](Connection& c) { c.execute("CREATE TABLE t(x); INSERT INTO t VALUES (7)"); });

    constexpr int readers = 5;
    std::mutex mutex;
    std::condition_variable cv;
    int inside = 0;
    std::atomic<int> sawAllInside{0};
    std::vector<std::thread> threads;
    std::vector<std::vector<std::int64_t>> results(readers);
    for (int i = 0; i < readers; ++i) {
        threads.emplace_back([&, i] {
            results[i] = db.dbPool()->read([&](Connection& c) {
                std::vector<std::int64_t> values;
                for (const char* sql : {"SELECT x FROM t", "PRAGMA secure_delete", "PRAGMA temp_store",
                                        "PRAGMA foreign_keys", "PRAGMA query_only"}) {
                    auto s = c.prepare(sql);
                    values.push_back(s.step() ? s.int64(0) : -1);
                }
                // Hold this reader until all five are open at once.
                std::unique_lock lock(mutex);
                ++inside;
                cv.notify_all();
                if (cv.wait_for(lock, std::chrono::seconds(10), [&] { return inside == readers; })) ++sawAllInside;
                return values;
            });
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(sawAllInside.load(), readers);
    for (const auto& values : results) {
        // x, secure_delete on, temp_store MEMORY (2), foreign keys on, query_only off
        EXPECT_EQ(values, (std::vector<std::int64_t>{7, 1, 2, 1, 0}));
    }
    // Readers open read-only.
    EXPECT_THROW(db.dbPool()->read([](Connection& c) { c.execute("INSERT INTO t VALUES (1)"); }), DatabaseError);
}

// The page caches share one budget: the writer a quarter, the open readers the rest in equal
// parts, so a lone reader caches much and five at once no more in total.
TEST(EncryptedDatabase, PageCachesShareOneBudget) {
    TempDir dir;
    EncryptedDatabase db(dir / "vault.sqlite", keyBytes());
    const std::int64_t budget = EncryptedDatabase::cacheBudgetKiB;
    EXPECT_EQ(db.dbPool()->write(cacheKiB), budget / 4);
    EXPECT_EQ(db.dbPool()->read(cacheKiB), budget * 3 / 4);
    // A read that passes over its pages caches little, and the reader has its share back after.
    EXPECT_EQ(db.dbPool()->readPassing(cacheKiB), DatabasePool::passingCacheKiB);
    EXPECT_EQ(db.dbPool()->read(cacheKiB), budget * 3 / 4);

    constexpr int readers = 5;
    std::mutex mutex;
    std::condition_variable cv;
    int inside = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < readers; ++i) {
        threads.emplace_back([&] {
            db.dbPool()->read([&](Connection&) {
                std::unique_lock lock(mutex);
                ++inside;
                cv.notify_all();
                cv.wait_for(lock, std::chrono::seconds(10), [&] { return inside == readers; });
            });
        });
    }
    for (auto& t : threads) t.join();
    // Every reader, idle or just used, now holds a fifth of the readers' part.
    std::vector<std::int64_t> sizes;
    inside = 0;
    threads.clear();
    for (int i = 0; i < readers; ++i) {
        threads.emplace_back([&] {
            const std::int64_t size = db.dbPool()->read([&](Connection& c) {
                const std::int64_t kib = cacheKiB(c);
                std::unique_lock lock(mutex);
                ++inside;
                cv.notify_all();
                cv.wait_for(lock, std::chrono::seconds(10), [&] { return inside == readers; });
                return kib;
            });
            std::lock_guard lock(mutex);
            sizes.push_back(size);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(sizes, std::vector<std::int64_t>(readers, budget * 3 / 4 / readers));
    EXPECT_LE(budget / 4 + readers * (budget * 3 / 4 / readers), budget);
}

// A passing read that finds no idle reader opens one for itself and closes it again, so the
// readers that stay open keep the whole readers' part between them; one it found idle stays.
TEST(EncryptedDatabase, APassingReadClosesTheReaderItOpened) {
    TempDir dir;
    EncryptedDatabase db(dir / "vault.sqlite", keyBytes());
    const std::int64_t readersPart = EncryptedDatabase::cacheBudgetKiB * 3 / 4;
    ASSERT_EQ(db.dbPool()->read(cacheKiB), readersPart);
    {
        BusyConnection reading([&](const BusyConnection::Body& body) { db.dbPool()->read(body); });
        ASSERT_TRUE(reading.inside());
        // The only reader is busy: the passing read opens a second one.
        EXPECT_EQ(db.dbPool()->readPassing(cacheKiB), DatabasePool::passingCacheKiB);
    }
    EXPECT_EQ(db.dbPool()->read(cacheKiB), readersPart) << "the second reader was kept open";
    EXPECT_EQ(db.dbPool()->readPassing(cacheKiB), DatabasePool::passingCacheKiB);
    EXPECT_EQ(db.dbPool()->read(cacheKiB), readersPart);
}

// A read runs while a write transaction is open and sees the last committed state.
TEST(EncryptedDatabase, ReadsDoNotWaitForAnOpenWrite) {
    TempDir dir;
    EncryptedDatabase db(dir / "vault.sqlite", keyBytes());
    db.dbPool()->write([](Connection& c) { c.execute("CREATE TABLE t(x)"); });
    auto count = [&] {
        return db.dbPool()->read([](Connection& c) {
            auto s = c.prepare("SELECT count(*) FROM t");
            s.step();
            return s.int64(0);
        });
    };
    BusyConnection writing([&](const BusyConnection::Body& body) { db.dbPool()->write(body); },
                           [](Connection& c) { c.execute("INSERT INTO t VALUES (1)"); });
    EXPECT_TRUE(writing.inside());
    EXPECT_EQ(count(), 0);
    writing.release();
    EXPECT_EQ(count(), 1);
}

TEST(EncryptedDatabase, WriteCommitsOrRollsBackAsAWhole) {
    TempDir dir;
    EncryptedDatabase db(dir / "vault.sqlite", keyBytes());
    db.dbPool()->write([](Connection& c) {
        c.execute("CREATE TABLE p(id INTEGER PRIMARY KEY);"
                  "CREATE TABLE ch(id INTEGER PRIMARY KEY, p INTEGER NOT NULL REFERENCES p(id) ON DELETE CASCADE);"
                  "INSERT INTO p VALUES (1); INSERT INTO ch VALUES (10, 1), (11, 1)");
    });
    EXPECT_THROW(db.dbPool()->write([](Connection& c) {
        c.execute("INSERT INTO p VALUES (2)");
        throw std::runtime_error("body failed");
    }), std::runtime_error);
    EXPECT_THROW(db.dbPool()->write([](Connection& c) {
        c.execute("INSERT INTO p VALUES (3)");
        c.execute("INSERT INTO ch VALUES (12, 99)");  // foreign key violation
    }), DatabaseError);
    auto count = [&](const char* sql) {
        return db.dbPool()->read([&](Connection& c) {
            auto s = c.prepare(sql);
            s.step();
            return s.int64(0);
        });
    };
    EXPECT_EQ(count("SELECT count(*) FROM p"), 1);
    db.dbPool()->write([](Connection& c) { c.execute("DELETE FROM p WHERE id = 1"); });
    EXPECT_EQ(count("SELECT count(*) FROM ch"), 0);  // cascaded
}

// A read stopped from another thread fails with SQLITE_INTERRUPT at once, whether it is
// stepping a statement, between statements or not yet begun; its reader serves the next
// read as before, and an interrupt after a read ended changes nothing.
TEST(EncryptedDatabase, InterruptedReadsStopAndTheirReaderServesOn) {
    TempDir dir;
    EncryptedDatabase db(dir / "vault.sqlite", keyBytes());
    db.dbPool()->write([](Connection& c) { c.execute("CREATE TABLE t(x); INSERT INTO t VALUES (1), (2), (3)"); });
    auto interruptCode = [](auto&& run) {
        try {
            run();
        } catch (const DatabaseError& e) {
            return e.resultCode();
        }
        return SQLITE_OK;
    };

    // Stepping: a query that would run for minutes, stopped once it has begun.
    ReadInterrupt stepping;
    std::atomic<bool> begun{false};
    std::thread stopper([&] {
        while (!begun) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stepping.interrupt();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(interruptCode([&] {
                  db.dbPool()->read(&stepping, [&](Connection& c) {
                      begun = true;
                      c.prepare("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n")
                          .execute();
                  });
              }),
              SQLITE_INTERRUPT);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    // Between statements, where SQLite itself does not look.
    ReadInterrupt between;
    EXPECT_EQ(interruptCode([&] {
                  db.dbPool()->read(&between, [&](Connection& c) {
                      c.prepare("SELECT count(*) FROM t").execute();
                      between.interrupt();
                      between.throwIfInterrupted();
                  });
              }),
              SQLITE_INTERRUPT);

    // Before it begins: nothing runs.
    ReadInterrupt early;
    early.interrupt();
    bool ran = false;
    EXPECT_EQ(interruptCode([&] { db.dbPool()->read(&early, [&](Connection&) { ran = true; }); }), SQLITE_INTERRUPT);
    EXPECT_FALSE(ran);

    // After it ended: the answer stands, and the readers answer as before.
    ReadInterrupt late;
    const std::int64_t rows = db.dbPool()->read(&late, [](Connection& c) {
        auto s = c.prepare("SELECT count(*) FROM t");
        s.step();
        return s.int64(0);
    });
    late.interrupt();
    EXPECT_EQ(rows, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(db.dbPool()->read([](Connection& c) {
            auto s = c.prepare("SELECT sum(x) FROM t");
            s.step();
            return s.int64(0);
        }),
                  6);
    }
}

// After a quiet spell the idle connections give their page caches back; a read fills its
// cache again and answers as before.
TEST(EncryptedDatabase, IdleConnectionsGiveTheirPageCachesBack) {
    TempDir dir;
    EncryptedDatabase db(dir / "vault.sqlite", keyBytes());
    db.dbPool()->write([](Connection& c) {
        c.execute("CREATE TABLE t(x)");
        c.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                  "INSERT INTO t SELECT randomblob(100) FROM n");
    });
    auto cacheUsed = [](Connection& c) {
        int used = 0, highwater = 0;
        sqlite3_db_status(c.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highwater, 0);
        return used;
    };
    auto scan = [](Connection& c) {
        auto s = c.prepare("SELECT count(*) FROM t WHERE length(x) = 100");
        s.step();
        return s.int64(0);
    };
    EXPECT_EQ(db.dbPool()->read(scan), 20000);
    const int filled = db.dbPool()->read(cacheUsed);
    const int writerFilled = db.dbPool()->write(cacheUsed);
    EXPECT_GT(filled, 1 << 20);

    db.dbPool()->releaseIdleMemory();
    EXPECT_LT(db.dbPool()->read(cacheUsed), filled / 4);
    EXPECT_LT(db.dbPool()->write(cacheUsed), writerFilled / 4);
    EXPECT_EQ(db.dbPool()->read(scan), 20000);
    EXPECT_GT(db.dbPool()->read(cacheUsed), 1 << 20);
}

}  // namespace
}  // namespace tovra
