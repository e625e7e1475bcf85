#include "import/PrivateStoreCopy.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tovra {
namespace fs = std::filesystem;

PrivateStoreCopy::PrivateStoreCopy(const fs::path& store) {
    std::string pattern = (fs::temp_directory_path() / "tovra-import-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw fs::filesystem_error("cannot create a private folder for the import", fs::path(pattern),
                                   std::error_code(errno, std::generic_category()));
    }
    folder_ = pattern;
    try {
        copy_ = folder_ / "store.sqlite";
        fs::copy_file(store, copy_);
        for (const char* suffix : {"-wal", "-journal"}) {
            const fs::path side = store.string() + suffix;
            std::error_code ec;
            if (fs::is_regular_file(side, ec)) fs::copy_file(side, copy_.string() + suffix);
        }
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        throw;
    }
}

PrivateStoreCopy::~PrivateStoreCopy() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

}  // namespace tovra
