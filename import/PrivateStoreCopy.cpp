#include "import/PrivateStoreCopy.h"

#include <string>
#include <string_view>
#include <system_error>

namespace tovra {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderPrefix = "tovra-import-";

}  // namespace

// A copy that fails halfway leaves nothing: the folder goes with the half-built object.
PrivateStoreCopy::PrivateStoreCopy(const fs::path& store)
    : folder_(fs::temp_directory_path(), kFolderPrefix), copy_(folder_.path() / "store.sqlite") {
    fs::copy_file(store, copy_);
    for (const char* suffix : {"-wal", "-journal"}) {
        const fs::path side = store.string() + suffix;
        std::error_code ec;
        if (fs::is_regular_file(side, ec)) fs::copy_file(side, copy_.string() + suffix);
    }
}

void PrivateStoreCopy::removeStale(const fs::path& temporaryDirectory) {
    PrivateTemporaryFolder::removeStale(temporaryDirectory, kFolderPrefix,
                                        {"store.sqlite", "store.sqlite-wal", "store.sqlite-journal"});
}

}  // namespace tovra
