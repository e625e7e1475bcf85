/*
 * Wraps one SQLite statement: values are bound, step() moves through the rows, and the column
 * readers take values from the current row. SQLite failures pass through fail(), while values that
 * cannot be decoded throw RowDecodingError. The inUse_ pointer decides whether the destructor
 * hands the statement back for reuse or finalises it.
 */
#include "database/Statement.h"

#include <sqlite3.h>

#include "database/DatabaseError.h"
#include "database/DateText.h"

namespace tovra {

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, bool* inUse) : db_(db), stmt_(stmt), inUse_(inUse) {}

// Clearing the source's stmt_ makes its destructor return early, so the statement is released
// once, by the new owner.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), inUse_(other.inUse_) {
    other.stmt_ = nullptr;
    other.inUse_ = nullptr;
}

Statement::~Statement() {
    if (!stmt_) return;
    if (inUse_) {
        sqlite3_reset(stmt_);
        // A reset alone keeps the bindings, so they are cleared separately; the next user then
        // starts with every parameter NULL. The flag drops last, once the statement is ready for
        // reuse.
        sqlite3_clear_bindings(stmt_);
        *inUse_ = false;
    } else {
        sqlite3_finalize(stmt_);
    }
}

void Statement::fail(int code) const { DatabaseError::raise(db_, code, sqlite3_sql(stmt_)); }

void Statement::nullColumn(int column) const {
    throw RowDecodingError("column \"" + std::string(columnName(column)) + "\" holds NULL where a value is required");
}

void Statement::bind(int index, std::int64_t value) {
    if (int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK) fail(rc);
}

void Statement::bind(int index, std::string_view text) {
    // An empty view may have a null data pointer, which SQLite would bind as NULL.
    const char* data = text.data() ? text.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the view may end right after
    // it.
    if (int rc = sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindUnowned(int index, std::string_view text) {
    const char* data = text.data() ? text.data() : "";
    if (int rc = sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bind(int index, const Bytes& bytes) {
    // An empty vector may have a null data pointer, which SQLite would bind as NULL. The address
    // of this byte with length 0 binds an empty blob instead.
    static const std::uint8_t empty = 0;
    const void* data = bytes.empty() ? static_cast<const void*>(&empty) : bytes.data();
    if (int rc = sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT); rc != SQLITE_OK) fail(rc);
}

void Statement::bind(int index, std::nullopt_t) {
    if (int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK) fail(rc);
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(rc);
}

void Statement::execute() {
    while (step()) {
    }
}

void Statement::reset() {
    // The result is ignored because sqlite3_reset repeats the error of the last step, which step()
    // has already thrown.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string_view Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? std::string_view(name) : std::string_view();
}

int Statement::columnIndex(std::string_view name) const {
    int count = columnCount();
    for (int i = 0; i < count; ++i) {
        if (columnName(i) == name) return i;
    }
    return -1;
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// SQLite reads NULL as 0, so the check must come first to tell a missing value from a stored zero.
std::int64_t Statement::int64(int column) const {
    if (isNull(column)) nullColumn(column);
    return sqlite3_column_int64(stmt_, column);
}

std::optional<std::int64_t> Statement::optionalInt64(int column) const {
    if (isNull(column)) return std::nullopt;
    return sqlite3_column_int64(stmt_, column);
}

bool Statement::boolean(int column) const { return int64(column) != 0; }

std::string_view Statement::textView(int column) const {
    // The text is fetched before its size: the fetch may convert the value to UTF-8, and the byte
    // count must describe the converted form. NULL gives an empty view, so callers that must tell
    // the two apart check isNull() first.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string_view(data, static_cast<size_t>(size)) : std::string_view();
}

std::string Statement::text(int column) const {
    if (isNull(column)) nullColumn(column);
    return std::string(textView(column));
}

std::optional<std::string> Statement::optionalText(int column) const {
    if (isNull(column)) return std::nullopt;
    return std::string(textView(column));
}

std::optional<Bytes> Statement::optionalBlob(int column) const {
    if (isNull(column)) return std::nullopt;
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    int size = sqlite3_column_bytes(stmt_, column);
    // SQLite returns a null pointer for a zero-length blob. NULL was ruled out above, so this is
    // an empty value, not an absent one.
    if (!data || size <= 0) return Bytes{};
    return Bytes(data, data + size);
}

std::string_view Statement::blobView(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    int size = sqlite3_column_bytes(stmt_, column);
    return data && size > 0 ? std::string_view(data, static_cast<size_t>(size)) : std::string_view();
}

Timestamp Statement::date(int column) const {
    if (isNull(column)) nullColumn(column);
    auto parsed = parseDateText(textView(column));
    if (!parsed) {
        throw RowDecodingError("column \"" + std::string(columnName(column)) + "\" holds no valid date: \"" +
                               std::string(textView(column)) + "\"");
    }
    return *parsed;
}

// Only NULL gives nothing; text that does not parse still throws, from date().
std::optional<Timestamp> Statement::optionalDate(int column) const {
    if (isNull(column)) return std::nullopt;
    return date(column);
}

}  // namespace tovra
