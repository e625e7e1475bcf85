#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tovra {

// A prepared statement with typed binding (1-based parameters) and typed column reads
// (0-based columns). Handed out by Connection::prepare; when it goes out of scope the
// statement is reset and its bindings cleared, and it returns to the connection's cache
// (or is finalised when it was not cached). Not thread-safe: it belongs to the thread that
// holds its connection. Errors throw DatabaseError; column decoding errors RowDecodingError.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt, bool* inUse);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    void bind(int index, std::int64_t value);
    void bind(int index, int value) { bind(index, static_cast<std::int64_t>(value)); }
    void bind(int index, bool value) { bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    void bind(int index, std::string_view text);
    void bind(int index, const std::string& text) { bind(index, std::string_view(text)); }
    void bind(int index, const char* text) { bind(index, std::string_view(text)); }
    void bind(int index, const Bytes& bytes);
    // Binds without copying: the text must stay alive and unchanged until the statement is
    // reset or goes out of scope. For large texts, which a copy would double in memory.
    void bindUnowned(int index, std::string_view text);
    void bind(int index, std::nullopt_t);
    template <typename T>
    void bind(int index, const std::optional<T>& value) {
        if (value) bind(index, *value); else bind(index, std::nullopt);
    }
    // Binds the arguments to parameters 1, 2, ... in order.
    template <typename... Args>
    Statement& bindAll(const Args&... args) {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Steps once; true when a row is available.
    bool step();
    // Steps to completion, ignoring rows.
    void execute();
    // Rewinds for another run with new bindings.
    void reset();

    int columnCount() const;
    std::string_view columnName(int column) const;
    // -1 when no column of that name exists.
    int columnIndex(std::string_view name) const;
    bool isNull(int column) const;
    std::int64_t int64(int column) const;                       // NULL is a decoding error
    std::optional<std::int64_t> optionalInt64(int column) const;
    bool boolean(int column) const;
    std::string text(int column) const;                         // NULL is a decoding error
    std::optional<std::string> optionalText(int column) const;
    std::string_view textView(int column) const;                // valid until the next step
    std::optional<Bytes> optionalBlob(int column) const;
    std::string_view blobView(int column) const;                // valid until the next step
    Timestamp date(int column) const;
    std::optional<Timestamp> optionalDate(int column) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    [[noreturn]] void fail(int code) const;
    [[noreturn]] void nullColumn(int column) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_;
    bool* inUse_;  // the cache slot's flag; null for an uncached statement
};

}  // namespace tovra
