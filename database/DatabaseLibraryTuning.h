#pragma once

namespace tovra {

// Sets how the database library runs, once at the start of a process, before any connection
// opens (later it changes nothing): the program and the benchmarks that measure what it does.
// - no allocation statistics: the library counts every allocation of every connection under
//   one process-wide lock, so readers on several threads (the first list after unlocking
//   walks the table on several at once) queue on it page by page. Nothing here reads them.
void tuneDatabaseLibrary();

}  // namespace tovra
