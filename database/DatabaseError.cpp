#include "database/DatabaseError.h"

#include <sqlite3.h>

namespace tovra {
namespace {

std::string describe(int code, const std::string& message, const std::string& sql) {
    std::string text = "SQLite error " + std::to_string(code) + ": " + message;
    if (!sql.empty()) text += " - while executing `" + sql + "`";
    return text;
}

}  // namespace

bool DatabaseError::damaged() const { return fault() == Fault::damaged || fault() == Fault::notUnderThisKey; }

DatabaseError::Fault DatabaseError::fault() const {
    switch (resultCode()) {
        case SQLITE_CORRUPT: return Fault::damaged;
        // SQLCipher's answer both to a file that is no database and to a key that is not its own.
        case SQLITE_NOTADB: return Fault::notUnderThisKey;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM: return Fault::cannotOpen;
        case SQLITE_READONLY: return Fault::readOnly;
        case SQLITE_FULL: return Fault::diskFull;
        case SQLITE_IOERR: return Fault::diskFailed;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Fault::held;
        default: return Fault::other;
    }
}

DatabaseError::DatabaseError(int extendedCode, std::string message, std::string sql)
    : std::runtime_error(describe(extendedCode, message, sql)),
      extendedCode_(extendedCode),
      message_(std::move(message)),
      sql_(std::move(sql)) {}

void DatabaseError::raise(sqlite3* db, int code, std::string_view sql) {
    int extended = db ? sqlite3_extended_errcode(db) : code;
    // The extended code belongs to the last failing call; fall back to the code we got.
    if ((extended & 0xff) != (code & 0xff)) extended = code;
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw DatabaseError(extended, std::move(message), std::string(sql));
}

}  // namespace tovra
