#include "database/DatabasePool.h"

#include "database/DatabaseError.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace tovra {
namespace {

#ifndef NDEBUG
// The pools whose connection this thread holds now.
thread_local std::vector<const DatabasePool*> heldPools;
#endif

[[noreturn]] void throwBusy(const char* what, std::chrono::milliseconds waited) {
    throw DatabaseError(SQLITE_BUSY, std::string(what) + " was not free within " +
                                         std::to_string(waited.count()) + " ms");
}

}  // namespace

class DatabasePool::WriterTurns {
public:
    // The queue of the existing file at `path`, shared with every other pool of this process
    // on that file (however it was named); one of its own when the file cannot be told.
    static std::shared_ptr<WriterTurns> forFile(const std::filesystem::path& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return std::make_shared<WriterTurns>();
        // A table of the files open in this process, as SQLite keeps one for its own locks.
        // Never destroyed, so a pool that outlives static destruction still finds it.
        static auto* const mutex = new std::mutex;
        static auto* const queues = new std::map<std::pair<dev_t, ino_t>, std::weak_ptr<WriterTurns>>;
        std::lock_guard lock(*mutex);
        std::erase_if(*queues, [](const auto& entry) { return entry.second.expired(); });
        std::weak_ptr<WriterTurns>& slot = (*queues)[{info.st_dev, info.st_ino}];
        std::shared_ptr<WriterTurns> turns = slot.lock();
        if (!turns) slot = turns = std::make_shared<WriterTurns>();
        return turns;
    }

    // Waits for this write's turn, at most `wait`, else throws SQLITE_BUSY.
    void take(std::chrono::milliseconds wait) {
#ifndef NDEBUG
        // A thread that holds a turn and waits for another on the same file (through a second
        // pool) would wait for itself.
        if (std::find(heldTurns.begin(), heldTurns.end(), this) != heldTurns.end()) {
            std::fprintf(stderr, "DatabasePool: a thread that writes a file asked to write it again\n");
            std::fflush(stderr);
            std::abort();
        }
#endif
        std::unique_lock lock(mutex_);
        const std::uint64_t ticket = nextTicket_++;
        if (!turn_.wait_for(lock, wait, [&] { return servingTicket_ == ticket; })) {
            // The writes behind this one must not wait for a turn nobody takes.
            abandonedTickets_.insert(ticket);
            throwBusy("The writer connection", wait);
        }
#ifndef NDEBUG
        heldTurns.push_back(this);
#endif
    }

    void pass() {
#ifndef NDEBUG
        heldTurns.erase(std::find(heldTurns.begin(), heldTurns.end(), this));
#endif
        {
            std::lock_guard lock(mutex_);
            ++servingTicket_;
            while (abandonedTickets_.erase(servingTicket_) > 0) ++servingTicket_;
        }
        turn_.notify_all();
    }

    // Runs `body` while no write holds or waits for a turn, keeping new ones from taking one
    // meanwhile; otherwise does nothing.
    template <typename F>
    void whileIdle(F&& body) {
        std::lock_guard lock(mutex_);
        if (nextTicket_ == servingTicket_) body();
    }

private:
#ifndef NDEBUG
    static thread_local std::vector<const WriterTurns*> heldTurns;
#endif
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t servingTicket_ = 0;
    // Tickets whose writes stopped waiting: their turn is passed over.
    std::set<std::uint64_t> abandonedTickets_;
};

#ifndef NDEBUG
thread_local std::vector<const DatabasePool::WriterTurns*> DatabasePool::WriterTurns::heldTurns;
#endif

DatabasePool::Holding::Holding(const DatabasePool& pool) : pool_(pool) {
#ifndef NDEBUG
    if (std::find(heldPools.begin(), heldPools.end(), &pool_) != heldPools.end()) {
        // A second connection while holding one: with enough such threads at once every one
        // waits for the others. Caught where it is asked for, not when it finally hangs.
        std::fprintf(stderr, "DatabasePool: a thread that holds a connection of %s asked for another one\n",
                     pool_.path_.c_str());
        std::fflush(stderr);
        std::abort();
    }
    heldPools.push_back(&pool_);
#endif
}

DatabasePool::Holding::~Holding() {
#ifndef NDEBUG
    heldPools.erase(std::find(heldPools.begin(), heldPools.end(), &pool_));
#endif
}

DatabasePool::DatabasePool(std::filesystem::path path, Configuration configuration)
    : path_(std::move(path)), configuration_(std::move(configuration)) {
    if (configuration_.maximumReaderCount < 1) configuration_.maximumReaderCount = 1;
    std::error_code error;
    std::filesystem::path log = path_;
    log += "-wal";
    logTrusted_ = !(std::filesystem::file_size(log, error) > 0 && !error);
    writer_ = openConnection(Connection::Mode::readWrite);
    // The file exists now that its writer is open.
    writerTurns_ = WriterTurns::forFile(path_);
    setCacheKiB(*writer_, writerCacheKiB());
    writer_->execute("PRAGMA journal_mode = WAL");
    writer_->execute("PRAGMA synchronous = NORMAL");
    if (!logTrusted_) writer_->execute("PRAGMA wal_autocheckpoint = 0");
}

void DatabasePool::trustLog() {
    if (logTrusted_) return;
    writeWithoutTransaction([](Connection& db) {
        db.execute("PRAGMA wal_autocheckpoint = 1000");
        // The writer closes last.
        db.setCheckpointOnClose(true);
    });
    logTrusted_ = true;
}

DatabasePool::~DatabasePool() = default;

std::unique_ptr<Connection> DatabasePool::openConnection(Connection::Mode mode) {
    auto connection = std::make_unique<Connection>(path_, mode, configuration_.busyTimeout);
    // Until the file has read as a database (and a log found beside it was read back whole),
    // closing copies no log into it.
    connection->setCheckpointOnClose(false);
    connection->execute("PRAGMA foreign_keys = ON");
    if (configuration_.prepare) configuration_.prepare(*connection);
    // Fails here, before the connection is handed out, when the file is not a readable
    // database (for instance under a wrong key).
    auto schemaRead = connection->prepare("SELECT * FROM sqlite_master LIMIT 1");
    schemaRead.execute();
    connection->setCheckpointOnClose(logTrusted_);
    return connection;
}

std::int64_t DatabasePool::readerCacheKiB(int openReaders) const {
    const std::int64_t readers = configuration_.cacheBudgetKiB - writerCacheKiB();
    return openReaders > 0 ? readers / openReaders : readers;
}

void DatabasePool::setCacheKiB(Connection& connection, std::int64_t kib) {
    // A negative cache_size is a size in KiB; lowering it frees the pages beyond it.
    if (kib > 0) connection.execute("PRAGMA cache_size = -" + std::to_string(kib));
}

void DatabasePool::commit(Connection& connection) { connection.prepare("COMMIT TRANSACTION").execute(); }

void DatabasePool::rollback(Connection& connection) noexcept {
    // A failed statement may already have ended the transaction.
    if (!connection.inTransaction()) return;
    try {
        connection.execute("ROLLBACK TRANSACTION");
    } catch (...) {
    }
}

void DatabasePool::releaseIdleMemory() {
    {
        std::lock_guard lock(readerMutex_);
        for (auto& idle : idleReaders_) sqlite3_db_release_memory(idle->handle());
    }
    writerTurns_->whileIdle([&] { sqlite3_db_release_memory(writer_->handle()); });
}

bool DatabasePool::checkpointTruncating() noexcept {
    try {
        return writeWithoutTransaction([this](Connection& db) {
            // The pages the log holds beyond the file's end make the file grow. A checkpoint
            // cut short by a full disk would have taken room for them and given none back.
            std::int64_t logical = 0;
            {
                // Done with before the checkpoint: a statement still stepping holds a read.
                auto pages = db.prepare("PRAGMA page_count");
                auto pageSize = db.prepare("PRAGMA page_size");
                if (!pages.step() || !pageSize.step()) return false;
                logical = pages.int64(0) * pageSize.int64(0);
            }
            struct stat file {};
            struct statvfs disk {};
            if (::stat(path_.c_str(), &file) != 0 || ::statvfs(path_.c_str(), &disk) != 0) return false;
            const std::int64_t growth = logical - static_cast<std::int64_t>(file.st_size);
            if (growth > 0 && static_cast<unsigned long long>(growth) >
                                  static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize) {
                return false;
            }
            return sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) ==
                   SQLITE_OK;
        });
    } catch (...) {
        return false;
    }
}

std::int64_t DatabasePool::shareAmongIdleReaders() {
    const std::int64_t share = readerCacheKiB(openReaderCount_);
    if (share == readerShareKiB_) return share;
    readerShareKiB_ = share;
    for (auto& idle : idleReaders_) {
        try {
            setCacheKiB(*idle, share);
        } catch (...) {
            // A cache that keeps its size is no failure of this read.
        }
    }
    return share;
}

DatabasePool::ReaderLease::ReaderLease(DatabasePool& pool, std::int64_t cacheKiB, Opened opened)
    : holding_(pool), pool_(pool) {
    // Only a reader opened now: one found idle stays in the pool.
    closeAfter_ = acquire() && opened == Opened::close;
    if (cacheKiB <= 0) return;
    try {
        setCacheKiB(*connection_, cacheKiB);
    } catch (...) {
        // A cache that keeps its size is no failure of this read.
    }
}

bool DatabasePool::ReaderLease::acquire() {
    std::unique_lock lock(pool_.readerMutex_);
    const auto wait = pool_.configuration_.readerWait;
    if (!pool_.readerAvailable_.wait_for(lock, wait, [&] {
            return !pool_.idleReaders_.empty() || pool_.openReaderCount_ < pool_.configuration_.maximumReaderCount;
        })) {
        throwBusy("No reader connection", wait);
    }
    if (!pool_.idleReaders_.empty()) {
        connection_ = std::move(pool_.idleReaders_.back());
        pool_.idleReaders_.pop_back();
        return false;
    }
    ++pool_.openReaderCount_;
    lock.unlock();
    try {
        connection_ = pool_.openConnection(Connection::Mode::readOnly);
    } catch (...) {
        lock.lock();
        --pool_.openReaderCount_;
        pool_.readerAvailable_.notify_one();
        throw;
    }
    if (pool_.configuration_.cacheBudgetKiB <= 0) return true;
    // One more reader: the share is worked out from the readers open now (another may have
    // opened meanwhile); the idle ones give up their part at once, the busy ones when they
    // come back.
    lock.lock();
    const std::int64_t share = pool_.shareAmongIdleReaders();
    try {
        setCacheKiB(*connection_, share);
    } catch (...) {
        // A cache that keeps its size is no failure of this read.
    }
    return true;
}

DatabasePool::ReaderLease::~ReaderLease() {
    std::unique_ptr<Connection> closing;
    {
        std::lock_guard lock(pool_.readerMutex_);
        if (closeAfter_) {
            // One reader fewer: the others get their part of the budget back.
            closing = std::move(connection_);
            --pool_.openReaderCount_;
            if (pool_.configuration_.cacheBudgetKiB > 0) pool_.shareAmongIdleReaders();
        } else {
            if (pool_.configuration_.cacheBudgetKiB > 0) {
                try {
                    setCacheKiB(*connection_, pool_.readerShareKiB_);
                } catch (...) {
                }
            }
            pool_.idleReaders_.push_back(std::move(connection_));
        }
    }
    pool_.readerAvailable_.notify_one();
}

DatabasePool::WriterLease::WriterLease(DatabasePool& pool) : holding_(pool), pool_(pool) {
    pool_.writerTurns_->take(pool_.configuration_.writerWait);
}

DatabasePool::WriterLease::~WriterLease() { pool_.writerTurns_->pass(); }

}  // namespace tovra
