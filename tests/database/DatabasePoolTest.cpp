// The pool's rules for holding connections: one at a time per thread, and no wait without end.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "database/DatabaseError.h"
#include "database/DatabasePool.h"
#include "tests/database/BusyConnection.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using test::BusyConnection;
using test::TempDir;

DatabasePool::Configuration quickToGiveUp() {
    DatabasePool::Configuration configuration;
    configuration.maximumReaderCount = 1;
    configuration.readerWait = 200ms;
    configuration.writerWait = 200ms;
    return configuration;
}

int resultCodeOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const DatabaseError& error) {
        return error.resultCode();
    }
    return SQLITE_OK;
}

// A read that finds every reader held, and a write that finds the writer held, give up after
// their wait with SQLITE_BUSY instead of waiting for ever; a write that gave up does not hold
// up the writes queued behind it.
TEST(DatabasePool, WaitsForAConnectionEndAndFailAsBusy) {
    TempDir dir;
    DatabasePool pool(dir / "pool.sqlite", quickToGiveUp());
    pool.write([](Connection& c) { c.execute("CREATE TABLE t(x)"); });
    const auto read = [&] { pool.read([](Connection& c) { c.execute("SELECT count(*) FROM t"); }); };
    const auto write = [&] { pool.write([](Connection& c) { c.execute("INSERT INTO t VALUES (1)"); }); };

    struct Case {
        const char* name;
        std::function<void(const BusyConnection::Body&)> hold;
        std::function<void()> asks;
    };
    const std::vector<Case> cases{
        {"a read while the only reader is held", [&](const auto& body) { pool.read(body); }, read},
        {"a passing read while the only reader is held", [&](const auto& body) { pool.read(body); },
         [&] { pool.readPassing([](Connection&) {}); }},
        {"a write while the writer is held", [&](const auto& body) { pool.write(body); }, write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusyConnection holding(c.hold);
        ASSERT_TRUE(holding.inside());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(resultCodeOf(c.asks), SQLITE_BUSY);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        holding.release();
        EXPECT_EQ(resultCodeOf(c.asks), SQLITE_OK);
    }

    // Two writes give up behind a held writer; the next one is served as soon as it is free.
    {
        BusyConnection holding([&](const auto& body) { pool.write(body); });
        std::thread other([&] { EXPECT_EQ(resultCodeOf(write), SQLITE_BUSY); });
        EXPECT_EQ(resultCodeOf(write), SQLITE_BUSY);
        other.join();
    }
    EXPECT_EQ(resultCodeOf(write), SQLITE_OK);
    EXPECT_EQ(pool.read([](Connection& c) {
        auto s = c.prepare("SELECT count(*) FROM t");
        s.step();
        return s.int64(0);
    }),
              2);
}

// A thread may hold connections of two pools (two files) at once: the rule is per pool.
TEST(DatabasePool, ConnectionsOfDifferentPoolsMayBeHeldTogether) {
    TempDir dir;
    DatabasePool first(dir / "first.sqlite", quickToGiveUp());
    DatabasePool second(dir / "second.sqlite", quickToGiveUp());
    second.write([](Connection& c) { c.execute("CREATE TABLE t(x); INSERT INTO t VALUES (5)"); });
    const std::int64_t copied = first.write([&](Connection&) {
        return second.read([](Connection& c) {
            auto s = c.prepare("SELECT x FROM t");
            s.step();
            return s.int64(0);
        });
    });
    EXPECT_EQ(copied, 5);
}

// The vault of before a lock, whose long store goes on, and the vault the unlock opened are
// two pools of this process on one file. A write of the second waits for the store however
// long it takes, instead of failing with "database is locked" once SQLite's busy timeout runs
// out; the writes keep their order.
TEST(DatabasePool, WritesOfTwoPoolsOnOneFileTakeTurns) {
    TempDir dir;
    DatabasePool::Configuration impatient;
    impatient.busyTimeout = 50ms;
    DatabasePool before(dir / "pool.sqlite", impatient);
    before.write([](Connection& c) { c.execute("CREATE TABLE t(x)"); });
    // The same file by another name.
    std::filesystem::create_symlink(dir / "pool.sqlite", dir / "link.sqlite");
    DatabasePool after(dir / "link.sqlite", impatient);

    std::atomic<bool> written{false};
    int result = -1;
    {
        BusyConnection storing([&](const auto& body) { before.write(body); },
                               [](Connection& c) { c.execute("INSERT INTO t VALUES (1)"); });
        std::thread writing([&] {
            result = resultCodeOf([&] { after.write([](Connection& c) { c.execute("INSERT INTO t VALUES (2)"); }); });
            written = true;
        });
        // Many busy timeouts long.
        std::this_thread::sleep_for(500ms);
        EXPECT_FALSE(written) << "the write did not wait for the store";
        storing.release();
        writing.join();
    }
    EXPECT_EQ(result, SQLITE_OK);
    EXPECT_EQ(after.read([](Connection& c) {
        auto s = c.prepare("SELECT group_concat(x, ',') FROM (SELECT x FROM t ORDER BY rowid)");
        s.step();
        return s.text(0);
    }),
              "1,2");
}

#ifndef NDEBUG
// Debug and sanitizer builds stop at once where a thread that holds a connection asks the same
// pool for another: with every reader held so, all of them would wait for ever.
TEST(DatabasePoolDeathTest, AThreadThatHoldsAConnectionMayNotAskForAnother) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    DatabasePool pool(dir / "pool.sqlite", DatabasePool::Configuration{});
    pool.write([](Connection& c) { c.execute("CREATE TABLE t(x)"); });
    const auto nothing = [](Connection&) {};
    struct Case {
        const char* name;
        std::function<void()> nested;
    };
    const std::vector<Case> cases{
        {"a read inside a read", [&] { pool.read([&](Connection&) { pool.read(nothing); }); }},
        {"a passing read inside a read", [&] { pool.read([&](Connection&) { pool.readPassing(nothing); }); }},
        {"a write inside a read", [&] { pool.read([&](Connection&) { pool.write(nothing); }); }},
        {"a read inside a write", [&] { pool.write([&](Connection&) { pool.read(nothing); }); }},
        {"a write inside a write", [&] { pool.write([&](Connection&) { pool.write(nothing); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.nested(), "holds a connection of .*pool.sqlite asked for another one");
    }
    // One after the other is fine.
    pool.read(nothing);
    pool.write(nothing);
    pool.read(nothing);
}
#endif

}  // namespace
}  // namespace tovra
