#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "database/Connection.h"
#include "database/ReadInterrupt.h"

namespace tovra {

// One writer connection and up to `maximumReaderCount` read-only reader connections on one
// database file in write-ahead-log mode.
//
// Thread-safety: every member may be called from any thread. Writes run one at a time in
// the order they were submitted; reads run concurrently with each other and with a write,
// each on its own reader inside a read transaction (a snapshot). Readers are opened as reads
// need them. The pool owns its connections; a Connection& handed to a body is valid only for
// the duration of that call. Errors throw DatabaseError (or whatever the body throws, after
// the transaction was rolled back).
//
// Writes of every pool of this process on one file (the vault of before a lock whose store
// goes on, and the one opened by the unlock) take turns in one queue: a write of this
// program never meets the file's write lock held by another connection of its own, where
// SQLite's busy timeout could run out behind a long store. The busy timeout is left for
// what the queue cannot order (another process, a checkpoint).
//
// A body holds its connection until it returns and must not ask this pool for another one
// (no read inside a read or a write, no write inside a read): with every reader held by a
// body that waits for one more, nothing would ever move. Debug and sanitizer builds stop the
// program at such a request. A wait for a connection is bounded all the same (readerWait,
// writerWait) and then fails with SQLITE_BUSY, so no thread, and no quit waiting for it,
// waits forever.
class DatabasePool {
public:
    using Preparation = std::function<void(Connection&)>;

    struct Configuration {
        int maximumReaderCount = 5;
        // Run on every new connection before it reads anything from the file.
        Preparation prepare;
        // The page caches of all connections together hold at most this many KiB (0: each
        // connection keeps SQLite's default). The writer gets a quarter; the readers that are
        // open share the rest equally, so a lone reader caches as much as possible and five
        // concurrent ones no more in total.
        std::int64_t cacheBudgetKiB = 0;
        // The longest a read waits for a free reader, and a write for its turn at the writer.
        // Longer than any read or write of the vault takes, even on a slow disk: only a fault
        // reaches them.
        std::chrono::milliseconds readerWait = std::chrono::seconds(30);
        std::chrono::milliseconds writerWait = std::chrono::seconds(120);
        // How long a statement waits for a lock held outside this process's write queue.
        std::chrono::milliseconds busyTimeout = std::chrono::seconds(5);
    };

    // Opens the writer at once: foreign keys on, the preparation step, one schema read (the
    // check that the file is a readable database), then the switch to the write-ahead log.
    // A write-ahead log found beside the file (a program that did not close, or one put there
    // from elsewhere) is not copied into the file, neither as it grows nor when the pool
    // closes, until trustLog(): a log that is not the file's own would be written over its
    // pages, and the log removed, leaving neither readable.
    DatabasePool(std::filesystem::path path, Configuration configuration);
    ~DatabasePool();
    DatabasePool(const DatabasePool&) = delete;
    DatabasePool& operator=(const DatabasePool&) = delete;

    // Whether the log found at opening (if any) has been read back whole; from then on it is
    // copied into the file as usual.
    bool logTrusted() const { return logTrusted_; }
    void trustLog();

    // Runs `body(Connection&)` on a reader inside a read-only transaction.
    template <typename F>
    auto read(F&& body) {
        ReaderLease lease(*this);
        return inTransaction(lease.connection(), "BEGIN DEFERRED TRANSACTION", std::forward<F>(body));
    }

    // The same, stoppable from another thread through `interrupt` (see ReadInterrupt); null
    // is a read nothing stops.
    template <typename F>
    auto read(ReadInterrupt* interrupt, F&& body) {
        ReaderLease lease(*this);
        if (!interrupt) return inTransaction(lease.connection(), "BEGIN DEFERRED TRANSACTION", std::forward<F>(body));
        interrupt->attach(lease.connection().handle());
        struct Detach {
            ReadInterrupt* interrupt;
            ~Detach() { interrupt->detach(); }
        } detach{interrupt};
        return inTransaction(lease.connection(), "BEGIN DEFERRED TRANSACTION", std::forward<F>(body));
    }

    // A read whose pages are not kept: the reader caches at most passingCacheKiB meanwhile
    // and gets its share back afterwards. For a read that walks much of a file whose pages
    // no cache holds, which would otherwise commit fresh memory for every page it decrypts
    // once. A reader it had to open is closed afterwards: several at once (one walk split
    // among threads) would otherwise stay open, each taking its part of the budget from the
    // readers that keep what later reads need.
    template <typename F>
    auto readPassing(F&& body) {
        ReaderLease lease(*this, passingCacheKiB, ReaderLease::Opened::close);
        return inTransaction(lease.connection(), "BEGIN DEFERRED TRANSACTION", std::forward<F>(body));
    }
    // Enough for the inner pages of a table walk and of a thousand lookups by index. A larger
    // cache only costs: on a reader not used before, every page it fills is fresh memory,
    // and a page fault each (at unlock a third of the time of the first list).
    static constexpr std::int64_t passingCacheKiB = 256;

    // Runs `body(Connection&)` on the writer inside one transaction: committed when the body
    // returns, rolled back when it throws.
    template <typename F>
    auto write(F&& body) {
        WriterLease lease(*this);
        return inTransaction(*writer_, "BEGIN IMMEDIATE TRANSACTION", std::forward<F>(body));
    }

    // Like write() for a body without result, then, before any other write of this pool may
    // start, `afterCommit(Connection&)` on the writer inside a second transaction: work that
    // must follow the commit but must not interleave with other writes, of this pool or of any
    // other connection to the file (files the rows name). What `afterCommit` throws reaches
    // the caller; the first commit stands.
    template <typename F, typename G>
    void writeThen(F&& body, G&& afterCommit) {
        WriterLease lease(*this);
        inTransaction(*writer_, "BEGIN IMMEDIATE TRANSACTION", std::forward<F>(body));
        inTransaction(*writer_, "BEGIN IMMEDIATE TRANSACTION", std::forward<G>(afterCommit));
    }

    // Runs `body(Connection&)` on the writer with no enclosing transaction (VACUUM).
    template <typename F>
    auto writeWithoutTransaction(F&& body) {
        WriterLease lease(*this);
        return body(*writer_);
    }

    const std::filesystem::path& path() const { return path_; }

    // Moves the write-ahead log's pages into the database file and cuts the log to nothing,
    // in turn with the writes: gives back the disk space the log holds. Left undone (false)
    // when the disk has no room for the pages the file must grow by; best effort otherwise:
    // readers still on an older snapshot keep their part (the result is then false). Never
    // throws.
    bool checkpointTruncating() noexcept;

    // Gives back the memory the page caches of the connections not in use hold (SQLite's
    // shrink_memory): for a quiet spell, after which the next read fills them again from the
    // file. Connections in use keep theirs; the writer is passed over while a write runs or
    // waits. Never blocks behind a read or a write.
    void releaseIdleMemory();

private:
    // Marks this thread as holding a connection of this pool, for as long as it lives; the
    // nesting check of debug builds stops the program when it holds one already.
    class Holding {
    public:
        explicit Holding(const DatabasePool& pool);
        ~Holding();
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;

    private:
        const DatabasePool& pool_;
    };

    class ReaderLease {
    public:
        // What becomes of a reader opened for this lease once it ends.
        enum class Opened { keep, close };
        // `cacheKiB` > 0: the reader's cache for this lease, instead of its share.
        explicit ReaderLease(DatabasePool& pool, std::int64_t cacheKiB = 0, Opened opened = Opened::keep);
        ~ReaderLease();
        ReaderLease(const ReaderLease&) = delete;
        ReaderLease& operator=(const ReaderLease&) = delete;
        Connection& connection() { return *connection_; }

    private:
        // Whether it opened a new reader (rather than taking an idle one).
        bool acquire();

        Holding holding_;
        DatabasePool& pool_;
        std::unique_ptr<Connection> connection_;
        bool closeAfter_ = false;
    };

    // The queue of the writes of every pool of this process on one database file.
    class WriterTurns;

    class WriterLease {
    public:
        explicit WriterLease(DatabasePool& pool);
        ~WriterLease();
        WriterLease(const WriterLease&) = delete;
        WriterLease& operator=(const WriterLease&) = delete;

    private:
        Holding holding_;
        DatabasePool& pool_;
    };

    template <typename F>
    static auto inTransaction(Connection& connection, const char* begin, F&& body) {
        connection.prepare(begin).execute();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F, Connection&>>) {
                body(connection);
                commit(connection);
            } else {
                auto result = body(connection);
                commit(connection);
                return result;
            }
        } catch (...) {
            rollback(connection);
            throw;
        }
    }

    // Cache sizes under the budget; the reader share is kept under readerMutex_.
    std::int64_t writerCacheKiB() const { return configuration_.cacheBudgetKiB / 4; }
    std::int64_t readerCacheKiB(int openReaders) const;
    static void setCacheKiB(Connection& connection, std::int64_t kib);
    // Under readerMutex_: the share of the readers open now, given to the idle ones.
    std::int64_t shareAmongIdleReaders();

    static void commit(Connection& connection);
    static void rollback(Connection& connection) noexcept;
    std::unique_ptr<Connection> openConnection(Connection::Mode mode);

    std::filesystem::path path_;
    Configuration configuration_;
    std::unique_ptr<Connection> writer_;

    std::shared_ptr<WriterTurns> writerTurns_;

    std::mutex readerMutex_;
    std::condition_variable readerAvailable_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
    int openReaderCount_ = 0;
    std::int64_t readerShareKiB_ = 0;  // the share the idle readers were last given
    std::atomic<bool> logTrusted_{true};
};

}  // namespace tovra
