#pragma once
#include <string>

#include "core/ClipFilters.h"
#include "database/Statement.h"

namespace tovra {

// The statements behind the clip list and the search, in one place so that the benchmark's
// floor steps exactly what the vault runs.
namespace ClipListQuery {
// Parameters: the filter values (bindFilters from 0), then the limit.
std::string recentSQL(const ClipFilters& filters);
// Parameters: 1 the FTS5 pattern, 2 the query text for the application name, the filter
// values (bindFilters from 2), then the limit.
std::string searchSQL(const ClipFilters& filters);
// Parameters: as recentSQL. The ids of the clips recentSQL lists, in its order.
std::string recentIDsSQL(const ClipFilters& filters);
// Parameters: a JSON array of clip ids. Those clips, read by id in the array's order (nothing
// sorts them again).
std::string rowsSQL();
// Parameters: the lowest and the highest id of a range, then the limit. The range's first
// clips in the list's order: id, pinned and capturedAt (the order's columns).
std::string rangeFirstSQL();
// Parameters: a JSON array of clip ids; when `searching`, then the FTS5 pattern and the query
// text for the application name, as searchSQL. Those of the clips that the search finds (all
// of them when not searching), in the list's order; the table is not walked.
std::string amongSQL(bool searching);
// Binds the set filter values to the parameters after `index`; returns the last one bound.
int bindFilters(Statement& statement, int index, const ClipFilters& filters);
}  // namespace ClipListQuery

}  // namespace tovra
