#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "database/Statement.h"

struct sqlite3;

namespace tovra {

// One SQLite/SQLCipher connection (RAII: closed on destruction) with a cache of prepared
// statements keyed by their SQL text. A connection is used by one thread at a time; the
// pool guarantees that. Every failure throws DatabaseError.
class Connection {
public:
    enum class Mode { readWrite, readOnly };

    // Opens (creating the file in readWrite mode when missing). Nothing is read yet. A statement
    // that finds the file locked by another connection retries for up to `busyTimeout`.
    Connection(const std::filesystem::path& path, Mode mode,
               std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one or more statements, ignoring rows.
    void execute(std::string_view sql);
    // A statement from the cache; a fresh uncached one when the cached one is in use
    // (a statement prepared again while an earlier use of the same text is still stepping).
    Statement prepare(std::string_view sql);

    std::int64_t lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;
    Mode mode() const { return mode_; }
    sqlite3* handle() const { return db_; }
    // Whether the last connection to the file, closing, copies the write-ahead log into it
    // (SQLite's default) and removes the log.
    void setCheckpointOnClose(bool checkpoint);

private:
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };

    sqlite3_stmt* compile(std::string_view sql);

    sqlite3* db_ = nullptr;
    Mode mode_;
    // Looked up by string_view, so a hit costs no allocation.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::unique_ptr<CachedStatement>, TextHash, std::equal_to<>> cache_;
};

}  // namespace tovra
