#include "import/PrivateStoreCopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tovra {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderPrefix = "tovra-import-";

bool isCopyFolderName(const std::string& name) {
    if (name.size() != kFolderPrefix.size() + 6 || !name.starts_with(kFolderPrefix)) return false;
    for (std::size_t i = kFolderPrefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

// A real folder of this user holding only regular files named as the copy's.
bool holdsOnlyACopy(const fs::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code probe;
        if ((name != "store.sqlite" && name != "store.sqlite-wal" && name != "store.sqlite-journal") ||
            !entry.is_regular_file(probe) || entry.is_symlink(probe)) {
            return false;
        }
    }
    return !error;
}

}  // namespace

PrivateStoreCopy::PrivateStoreCopy(const fs::path& store) {
    std::string pattern = (fs::temp_directory_path() / (std::string(kFolderPrefix) + "XXXXXX")).string();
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

void PrivateStoreCopy::removeStale(const fs::path& temporaryDirectory) {
    std::error_code error;
    std::vector<fs::path> stale;
    for (const auto& entry : fs::directory_iterator(temporaryDirectory, error)) {
        if (isCopyFolderName(entry.path().filename().string()) && holdsOnlyACopy(entry.path())) {
            stale.push_back(entry.path());
        }
    }
    for (const auto& folder : stale) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

PrivateStoreCopy::~PrivateStoreCopy() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

}  // namespace tovra
