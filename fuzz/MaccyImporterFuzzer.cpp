// Any file as the other manager's store: the importer reads it or throws a database or file
// error, never anything else, and every draft it builds is well formed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "import/MaccyImporter.h"
#include "database/DatabaseError.h"

namespace {

namespace fs = std::filesystem;

// One private folder for the whole run, removed at exit.
struct StoreFolder {
    fs::path path;
    StoreFolder() {
        std::string pattern = (fs::temp_directory_path() / "tovra-fuzz-maccy-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~StoreFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const StoreFolder folder;
    const fs::path store = folder.path / "Storage.sqlite";
    {
        std::ofstream out(store, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }
    const tovra::MaccyImporter importer;
    try {
        for (const auto& draft : importer.importDrafts(store)) {
            TOVRA_FUZZ_CHECK(!draft.representations.empty());
            TOVRA_FUZZ_CHECK(!draft.sourceBundleID.has_value());
            for (const auto& rep : draft.representations) TOVRA_FUZZ_CHECK(!rep.payload().data().empty());
        }
    } catch (const tovra::DatabaseError&) {
    } catch (const tovra::RowDecodingError&) {
    } catch (const fs::filesystem_error&) {
    }
    // The store is never changed, and nothing is left beside it.
    TOVRA_FUZZ_CHECK(fs::file_size(store) == size);
    for (const auto& entry : fs::directory_iterator(folder.path)) TOVRA_FUZZ_CHECK(entry.path() == store);
    return 0;
}
