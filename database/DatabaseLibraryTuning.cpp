#include "database/DatabaseLibraryTuning.h"

#include <sqlite3.h>

namespace tovra {

void tuneDatabaseLibrary() {
    // Refused once the library is initialised; it then keeps its defaults, which only cost time.
    (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

}  // namespace tovra
