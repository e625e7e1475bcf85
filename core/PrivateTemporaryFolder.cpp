/*
 * Gives a process a temporary folder of its own and clears away those left behind by processes
 * that ended without doing so. The constructor creates the folder and holds an flock on it, and
 * the destructor deletes it. The kernel drops the lock when the holding process ends, so
 * removeStale can tell a leftover from a folder in use by trying for the same lock.
 */
#include "core/PrivateTemporaryFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace tovra {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kSuffixLength = 6;  // what mkdtemp puts in for its XXXXXX

bool isFolderName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// A real folder of this user holding only regular files named in `files`.
bool holdsOnly(const fs::path& folder, std::initializer_list<std::string_view> files) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code probe;
        // is_regular_file follows links, so links need their own test.
        if (std::find(files.begin(), files.end(), name) == files.end() || !entry.is_regular_file(probe) ||
            entry.is_symlink(probe)) {
            return false;
        }
    }
    // A folder that cannot be opened for listing gives an empty loop, and without this check it
    // would pass as holding only known files. An empty folder does pass.
    return !error;
}

}  // namespace

PrivateTemporaryFolder::PrivateTemporaryFolder(const fs::path& parent, std::string_view prefix) {
    // mkdtemp writes the chosen characters over the Xs in this buffer, so path_ is taken from it
    // afterwards.
    std::string pattern = (parent / (std::string(prefix) + std::string(kSuffixLength, 'X'))).string();
    // mkdtemp makes it 0700 (a umask can only take from that).
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw fs::filesystem_error("cannot create a private temporary folder", fs::path(pattern),
                                   std::error_code(errno, std::generic_category()));
    }
    path_ = pattern;
    lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (lock_ >= 0) ::close(lock_);
        std::error_code ignored;
        // The destructor does not run when a constructor throws, so the folder is removed here.
        fs::remove_all(path_, ignored);
        throw fs::filesystem_error("cannot lock a private temporary folder", path_,
                                   std::error_code(error, std::generic_category()));
    }
}

PrivateTemporaryFolder::~PrivateTemporaryFolder() {
    std::error_code ignored;
    // Deleted before the lock is given up, so removeStale elsewhere leaves it alone meanwhile.
    fs::remove_all(path_, ignored);
    ::close(lock_);
}

void PrivateTemporaryFolder::removeStale(const fs::path& parent, std::string_view prefix,
                                         std::initializer_list<std::string_view> files) {
    std::error_code error;
    // Gathered first, so that nothing is removed while the parent is still being listed.
    std::vector<fs::path> stale;
    for (const auto& entry : fs::directory_iterator(parent, error)) {
        if (isFolderName(entry.path().filename().string(), prefix) && holdsOnly(entry.path(), files)) {
            stale.push_back(entry.path());
        }
    }
    for (const auto& folder : stale) {
        // A folder a living process holds locked is in use, whoever's it is.
        const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0) continue;
        // Getting the lock without waiting means no one else holds it; it is kept until the
        // removal is done.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
        ::close(lock);
    }
}

}  // namespace tovra
