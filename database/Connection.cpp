/*
 * Opens one SQLite connection, runs SQL on it and closes it. One-off text goes through execute,
 * while prepare compiles each distinct text once and lends the cached statement out again on later
 * calls. An in-use flag, shared between the cache entry and the lent Statement, keeps two users
 * off one compiled statement. Failures surface as DatabaseError.
 */
#include "database/Connection.h"

#include <sqlite3.h>

#include "database/DatabaseError.h"

namespace tovra {

Connection::Connection(const std::filesystem::path& path, Mode mode, std::chrono::milliseconds busyTimeout)
    : mode_(mode) {
    // The pool hands a connection to one thread at a time, so SQLite's own mutex is not needed.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    flags |= mode == Mode::readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the message belongs to
        // it, so the error is built before the close. The destructor does not run after a throwing
        // constructor, hence the close here.
        DatabaseError error(db_ ? sqlite3_extended_errcode(db_) : rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw error;
    }
    // Another connection to the same file (an old vault's last reader closing after a lock, a
    // checkpoint) holds its lock only briefly: wait for it rather than fail the statement.
    sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
}

void Connection::setCheckpointOnClose(bool checkpoint) {
    // The option is a negative one: checkpoint true passes 0, which leaves the checkpoint on close
    // enabled.
    const int rc = sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, checkpoint ? 0 : 1, nullptr);
    if (rc != SQLITE_OK) throw DatabaseError(rc, sqlite3_errstr(rc));
}

Connection::~Connection() {
    // Statements go first: sqlite3_close_v2 keeps a connection alive while any of its statements
    // is unfinalized.
    for (auto& [sql, cached] : cache_) sqlite3_finalize(cached->stmt);
    sqlite3_close_v2(db_);
}

void Connection::execute(std::string_view sql) {
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string why = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        int extended = sqlite3_extended_errcode(db_);
        // The low byte is the primary code: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff is 5 (SQLITE_BUSY).
        // A mismatch means the extended code is from another call, so rc is used.
        throw DatabaseError((extended & 0xff) == (rc & 0xff) ? extended : rc, std::move(why), std::move(text));
    }
}

sqlite3_stmt* Connection::compile(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        DatabaseError::raise(db_, rc, sql);
    }
    return stmt;
}

Statement Connection::prepare(std::string_view sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        auto cached = std::make_unique<CachedStatement>();
        // Compiled before the insertion, so text that fails to compile leaves no cache entry.
        cached->stmt = compile(sql);
        it = cache_.emplace(std::string(sql), std::move(cached)).first;
    }
    CachedStatement& cached = *it->second;
    if (cached.inUse) return Statement(db_, compile(sql), nullptr);
    cached.inUse = true;
    return Statement(db_, cached.stmt, &cached.inUse);
}

std::int64_t Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int Connection::changes() const { return sqlite3_changes(db_); }

bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

}  // namespace tovra
