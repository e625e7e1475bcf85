#pragma once
#include <stdexcept>
#include <string>

struct sqlite3;

namespace tovra {

// A failure reported by SQLite/SQLCipher: carries the (extended) result code and the
// library's message. Thrown by every database operation of the vault.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int extendedCode, std::string message, std::string sql = {});

    // Throws the connection's current error (sqlite3_errmsg / extended code).
    [[noreturn]] static void raise(sqlite3* db, int code, std::string_view sql = {});

    int extendedCode() const { return extendedCode_; }
    // The primary result code (SQLITE_NOTADB, SQLITE_CONSTRAINT, ...).
    int resultCode() const { return extendedCode_ & 0xff; }
    // Whether the file itself is at fault: no database (under this key), or a page of it
    // unreadable.
    bool damaged() const;
    // What the failure says about the file and its disk, in terms a user can act on.
    enum class Fault { damaged, notUnderThisKey, cannotOpen, readOnly, diskFull, diskFailed, held, other };
    Fault fault() const;
    const std::string& message() const { return message_; }
    const std::string& sql() const { return sql_; }

private:
    int extendedCode_;
    std::string message_;
    std::string sql_;
};

// A column value that does not decode into the record field it is read into
// (for example NULL in a non-optional field, or a malformed date text).
class RowDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tovra
