#include "vault/ClipListQuery.h"

namespace tovra {
namespace {

constexpr const char* kOrder = " ORDER BY pinned DESC, capturedAt DESC, id DESC";
constexpr const char* kLimit = " LIMIT ?";

// The list's order has no index, so its LIMIT keeps the best rows in a temporary tree. Scanned
// in rowid order, oldest first, nearly every row would be better than all kept so far and go
// in, pushing another out. So the rows reach the order newest first (a co-routine: its LIMIT -1
// keeps SQLite from merging it into the statement around it and dropping its ORDER BY), and
// carry only the order's columns, so once the tree is full almost every older row fails one
// comparison and none is copied whole. The rows chosen are then read by rowid and put in the
// same order. The result is the plain ordered statement's; clips stored later with older times
// (imports) only cost more.
std::string first(const std::string& columns, const std::string& where) {
    return "SELECT " + columns + " FROM (SELECT id, pinned, capturedAt FROM clip" + where + " ORDER BY id DESC LIMIT -1)" +
           kOrder + kLimit;
}

std::string firstIDs(const std::string& where) { return first("id", where); }

std::string newestFirst(const std::string& where) {
    return "SELECT * FROM clip WHERE id IN (" + firstIDs(where) + ")" + kOrder;
}

std::string filterConditions(const ClipFilters& filters) {
    std::string sql;
    if (filters.kind) sql += " AND kind = ?";
    if (filters.sourceBundleID) sql += " AND sourceBundleID = ?";
    if (filters.pinnedOnly) sql += " AND pinned = 1";
    if (filters.collectionID) sql += " AND collectionID = ?";
    return sql;
}

// The newest clips' conditions: without any there is no WHERE; with them, the first " AND" goes.
std::string recentWhere(const ClipFilters& filters) {
    const std::string conditions = filterConditions(filters);
    return conditions.empty() ? std::string() : " WHERE" + conditions.substr(4);
}

}  // namespace

std::string ClipListQuery::recentSQL(const ClipFilters& filters) { return newestFirst(recentWhere(filters)); }

std::string ClipListQuery::searchSQL(const ClipFilters& filters) {
    return newestFirst(
        " WHERE (id IN\n(SELECT rowid FROM clip_fts WHERE clip_fts MATCH ?)\n"
        "OR instr(lower(coalesce(sourceAppName, '')), lower(?)) > 0)" +
        filterConditions(filters));
}

std::string ClipListQuery::recentIDsSQL(const ClipFilters& filters) { return firstIDs(recentWhere(filters)); }

std::string ClipListQuery::rowsSQL() {
    // The array is the outer loop (CROSS JOIN keeps it there), so the rows come in its order.
    return "SELECT clip.* FROM json_each(?) AS chosen CROSS JOIN clip ON clip.id = chosen.value";
}

std::string ClipListQuery::rangeFirstSQL() { return first("id, pinned, capturedAt", " WHERE id BETWEEN ? AND ?"); }

std::string ClipListQuery::amongSQL(bool searching) {
    std::string sql = "SELECT * FROM clip WHERE id IN (SELECT value FROM json_each(?))";
    // The full-text match is asked of each of the few clips alone (its rowid), not of the index.
    if (searching) {
        sql += " AND (EXISTS (SELECT 1 FROM clip_fts WHERE clip_fts MATCH ? AND rowid = clip.id)\n"
               "OR instr(lower(coalesce(sourceAppName, '')), lower(?)) > 0)";
    }
    return sql + kOrder;
}

int ClipListQuery::bindFilters(Statement& statement, int index, const ClipFilters& filters) {
    if (filters.kind) statement.bind(++index, rawValue(*filters.kind));
    if (filters.sourceBundleID) statement.bind(++index, *filters.sourceBundleID);
    if (filters.collectionID) statement.bind(++index, *filters.collectionID);
    return index;
}

}  // namespace tovra
