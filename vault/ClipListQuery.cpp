#include "vault/ClipListQuery.h"

namespace tovra {
namespace {

constexpr const char* kOrder = " ORDER BY pinned DESC, capturedAt DESC, id DESC LIMIT ?";

std::string filterConditions(const ClipFilters& filters) {
    std::string sql;
    if (filters.kind) sql += " AND kind = ?";
    if (filters.sourceBundleID) sql += " AND sourceBundleID = ?";
    if (filters.pinnedOnly) sql += " AND pinned = 1";
    if (filters.collectionID) sql += " AND collectionID = ?";
    return sql;
}

}  // namespace

std::string ClipListQuery::recentSQL(const ClipFilters& filters) {
    const std::string conditions = filterConditions(filters);
    std::string sql = "SELECT * FROM clip";
    if (!conditions.empty()) sql += " WHERE" + conditions.substr(4);  // drop the first " AND"
    return sql + kOrder;
}

std::string ClipListQuery::searchSQL(const ClipFilters& filters) {
    return "SELECT * FROM clip WHERE (id IN\n(SELECT rowid FROM clip_fts WHERE clip_fts MATCH ?)\n"
           "OR instr(lower(coalesce(sourceAppName, '')), lower(?)) > 0)" +
           filterConditions(filters) + kOrder;
}

int ClipListQuery::bindFilters(Statement& statement, int index, const ClipFilters& filters) {
    if (filters.kind) statement.bind(++index, rawValue(*filters.kind));
    if (filters.sourceBundleID) statement.bind(++index, *filters.sourceBundleID);
    if (filters.collectionID) statement.bind(++index, *filters.collectionID);
    return index;
}

}  // namespace tovra
