#include "import/MaccyImporter.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <unordered_map>
#include <string_view>
#include <system_error>

#include "import/PrivateStoreCopy.h"
#include "database/DatabaseError.h"

namespace tovra {
namespace fs = std::filesystem;
namespace {

// 2001-01-01 00:00:00 UTC, the epoch of the stored times.
constexpr std::chrono::seconds referenceDate{978'307'200};
// Stored times further out than this would not fit a Timestamp; they count as unreadable.
constexpr double maxStoredSeconds = 8.0e9;
// How many of SQLite's steps run between two looks at whether the import was stopped: about
// a millisecond's work.
constexpr int kStepsBetweenStopChecks = 10'000;

std::optional<fs::path> dataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg);
    }
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share";
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        return fs::path(pw->pw_dir) / ".local" / "share";
    }
    return std::nullopt;
}

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DatabasePtr = std::unique_ptr<sqlite3, DatabaseCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

DatabasePtr openCopy(const fs::path& path) {
    sqlite3* raw = nullptr;
    // No CREATE flag: the copy exists; read-write only so SQLite may replay a copied log.
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                                   nullptr);
    DatabasePtr db(raw);
    if (rc != SQLITE_OK) DatabaseError::raise(db.get(), rc);
    return db;
}

void execute(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) DatabaseError::raise(db, rc, sql);
}

StatementPtr prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    StatementPtr stmt(raw);
    if (rc != SQLITE_OK) DatabaseError::raise(db, rc, sql);
    return stmt;
}

// Steps once; true when a row is ready.
bool step(sqlite3* db, sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    DatabaseError::raise(db, rc, sqlite3_sql(stmt) ? sqlite3_sql(stmt) : "");
}

std::optional<std::string> textColumn(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) != SQLITE_TEXT) return std::nullopt;
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return std::string(chars ? chars : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// Bytes of a BLOB or TEXT value; anything else is no data.
std::optional<Bytes> bytesColumn(sqlite3_stmt* stmt, int column) {
    const int type = sqlite3_column_type(stmt, column);
    if (type != SQLITE_BLOB && type != SQLITE_TEXT) return std::nullopt;
    const void* data = type == SQLITE_BLOB ? sqlite3_column_blob(stmt, column) : sqlite3_column_text(stmt, column);
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
    const auto* first = static_cast<const std::uint8_t*>(data);
    return first ? Bytes(first, first + size) : Bytes{};
}

Timestamp captureTime(sqlite3_stmt* stmt, int column) {
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double seconds = sqlite3_column_double(stmt, column);
        if (std::isfinite(seconds) && std::fabs(seconds) <= maxStoredSeconds) {
            // Whole seconds and the fraction apart: seconds × 1e9 in one double loses the last
            // nanoseconds (.125 s lands 64 ns short), and the vault's millisecond floor then loses
            // 1 ms. The fraction is rounded to microseconds: at present-day magnitudes a double
            // holds decimal times only to about 0.1 µs (.999 is stored as .99899995).
            const double whole = std::floor(seconds);
            const auto fraction = std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(seconds - whole));
            return Timestamp(referenceDate) + std::chrono::seconds(static_cast<std::int64_t>(whole)) + fraction;
        }
    }
    return std::chrono::system_clock::now();
}

struct ItemRow {
    std::int64_t key;
    std::optional<std::string> application;
    Timestamp copiedAt;
};

}  // namespace

std::optional<fs::path> MaccyImporter::detectStore() const {
    const auto base = dataHome();
    if (!base) return std::nullopt;
    fs::path store = *base / "Maccy" / "Storage.sqlite";
    std::error_code ec;
    if (!fs::exists(store, ec)) return std::nullopt;
    return store;
}

std::vector<ClipDraft> MaccyImporter::importDrafts(const fs::path& from, const Stopped& stopped) const {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) {
        throw DatabaseError(SQLITE_CANTOPEN, "unable to open database file: " + from.string());
    }
    const PrivateStoreCopy copy(from, stopped);
    const DatabasePtr db = openCopy(copy.path());
    // A statement that runs long (a large or damaged store) ends when the import is stopped.
    if (stopped) {
        sqlite3_progress_handler(
            db.get(), kStepsBetweenStopChecks,
            [](void* ask) { return (*static_cast<const Stopped*>(ask))() ? 1 : 0; }, const_cast<Stopped*>(&stopped));
    }
    execute(db.get(), "PRAGMA temp_store = MEMORY");
    execute(db.get(), "PRAGMA query_only = ON");
    // One read transaction for every query, so they all see the same state.
    execute(db.get(), "BEGIN");

    std::set<std::string> tables;
    {
        const auto stmt = prepare(db.get(), "SELECT name FROM sqlite_master WHERE type='table'");
        while (step(db.get(), stmt.get())) {
            if (auto name = textColumn(stmt.get(), 0)) tables.insert(std::move(*name));
        }
    }
    if (!tables.count("ZHISTORYITEM") || !tables.count("ZHISTORYITEMCONTENT")) return {};

    std::vector<ItemRow> items;
    {
        const auto stmt = prepare(db.get(), "SELECT Z_PK, ZAPPLICATION, ZLASTCOPIEDAT FROM ZHISTORYITEM ORDER BY ZLASTCOPIEDAT");
        while (step(db.get(), stmt.get())) {
            if (sqlite3_column_type(stmt.get(), 0) != SQLITE_INTEGER) continue;
            items.push_back(ItemRow{sqlite3_column_int64(stmt.get(), 0), textColumn(stmt.get(), 1),
                                    captureTime(stmt.get(), 2)});
        }
    }

    // Every content row in one pass, in the table's order (the rows of one item in the order
    // they were written): a store without an index on the item column would otherwise be
    // scanned whole once per item.
    std::unordered_map<std::int64_t, PasteboardSnapshotParser::TypeMap> contents;
    contents.reserve(items.size());
    for (const ItemRow& item : items) contents.try_emplace(item.key);
    {
        const auto stmt = prepare(db.get(), "SELECT ZITEM, ZTYPE, ZVALUE FROM ZHISTORYITEMCONTENT");
        while (step(db.get(), stmt.get())) {
            if (sqlite3_column_type(stmt.get(), 0) != SQLITE_INTEGER) continue;
            const auto owner = contents.find(sqlite3_column_int64(stmt.get(), 0));
            if (owner == contents.end()) continue;
            auto type = textColumn(stmt.get(), 1);
            auto value = bytesColumn(stmt.get(), 2);
            if (!type || !value) continue;
            owner->second[std::move(*type)] = std::move(*value);
        }
    }

    std::vector<ClipDraft> drafts;
    for (const auto& item : items) {
        if (stopped && stopped()) break;
        const auto found = contents.find(item.key);
        PasteboardSnapshotParser::TypeMap data;
        // A key listed twice (a damaged store) gives its content to the first of them only.
        if (found != contents.end()) data = std::move(found->second);
        const SourceApp source{std::nullopt, item.application};
        if (auto draft = parser.makeDraft(std::move(data), source, item.copiedAt, false)) {
            drafts.push_back(std::move(*draft));
        }
    }
    return drafts;
}

}  // namespace tovra
