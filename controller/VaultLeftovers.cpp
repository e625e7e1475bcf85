/*
 * Detects vault files that a new vault could not use, moves them into a time-stamped folder beside
 * it, and later lists or deletes such folders. The two halves are tied together by the folder name
 * alone: makeAsideFolder writes it and isAsideName recognises it, so a change to one needs the
 * same change in the other, or old folders would no longer be found and removed. The checks made
 * before a move throw when a path can't be inspected, while deletion reports failures by name.
 */
#include "controller/VaultLeftovers.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/PosixFile.h"

namespace tovra::VaultLeftovers {
namespace {

namespace fs = std::filesystem;

// SQLite looks for the -wal and -shm files beside the database under its name, so they have to
// move together with it.
constexpr std::array<const char*, 4> kNames{"vault.sqlite", "vault.sqlite-wal", "vault.sqlite-shm", "blobs"};

// Does not follow links, so a dangling link counts as present.
bool present(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    // Only "missing" may pass as an answer. Without the throw, a refused permission would give an
    // unknown status, which fs::exists reports as false, and the vault's files would be taken for
    // absent.
    if (error && error != std::errc::no_such_file_or_directory) {
        throw fs::filesystem_error("cannot inspect the vault folder", path, error);
    }
    return fs::exists(status);
}

// A file or link where a folder is expected counts as something. A folder counts once it has one
// entry: the iterator of an empty one equals the end iterator.
bool holdsSomething(const fs::path& path) {
    if (!present(path)) return false;
    if (!fs::is_directory(fs::symlink_status(path))) return true;
    return fs::directory_iterator(path) != fs::directory_iterator();
}

std::string stamp(Timestamp now) {
    using namespace std::chrono;
    // Splits the time into midnight and the seconds since then. Zero padding keeps the length
    // fixed: 07:08:09 becomes "070809", and with a four-digit year the whole stamp has the 15
    // characters isAsideName expects.
    const auto day = floor<days>(now);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> time{floor<seconds>(now - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02ld%02ld%02ld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()));
    return text;
}

constexpr std::string_view kAsidePrefix = "orphaned-";

// Empty text is refused, so a name ending in "-" without a number is no aside name.
bool digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "orphaned-" yyyyMMdd "-" HHmmss, optionally "-" and a number.
bool isAsideName(std::string_view name) {
    if (!name.starts_with(kAsidePrefix)) return false;
    name.remove_prefix(kAsidePrefix.size());
    // 15 is 8 digits, a dash and 6 digits. The size test comes first because name[8] and the
    // second substr need that length.
    if (name.size() < 15 || !digits(name.substr(0, 8)) || name[8] != '-' || !digits(name.substr(9, 6))) return false;
    name.remove_prefix(15);
    return name.empty() || (name[0] == '-' && digits(name.substr(1)));
}

}  // namespace

std::vector<fs::path> movedAside(const fs::path& vaultDirectory) {
    std::vector<fs::path> folders;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(vaultDirectory, error)) {
        std::error_code probe;
        // is_directory follows links, so links have to be excluded separately.
        if (isAsideName(entry.path().filename().string()) && entry.is_directory(probe) && !entry.is_symlink(probe)) {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

std::vector<std::string> removeMovedAside(const fs::path& vaultDirectory) {
    std::vector<std::string> remaining;
    // The list is complete before the first deletion, so the vault folder is not changed while it
    // is being read. One failure does not stop the others.
    for (const fs::path& folder : movedAside(vaultDirectory)) {
        std::error_code error;
        fs::remove_all(folder, error);
        if (error) remaining.push_back(folder.filename().string());
    }
    return remaining;
}

// A lone -shm file does not count, as SQLite rebuilds it from the log. An empty database file does
// count here, though databaseMissing treats it as missing.
bool exist(const fs::path& vaultDirectory) {
    // An empty blobs folder is what a vault that never stored a large payload leaves; it
    // alone holds nothing worth keeping.
    return present(vaultDirectory / "vault.sqlite") || present(vaultDirectory / "vault.sqlite-wal") ||
           holdsSomething(vaultDirectory / "blobs");
}

bool databaseMissing(const fs::path& vaultDirectory) {
    const fs::path database = vaultDirectory / "vault.sqlite";
    // SQLite takes a zero-byte file for a new database, so it counts as missing. The type is
    // tested before the size because file_size follows links and fails on a folder.
    if (present(database) && (!fs::is_regular_file(fs::symlink_status(database)) || fs::file_size(database) > 0)) {
        return false;
    }
    const fs::path log = vaultDirectory / "vault.sqlite-wal";
    const bool logHoldsSomething = present(log) && (!fs::is_regular_file(fs::symlink_status(log)) || fs::file_size(log) > 0);
    return logHoldsSomething || holdsSomething(vaultDirectory / "blobs");
}

fs::path makeAsideFolder(const fs::path& vaultDirectory, Timestamp now) {
    const std::string base = std::string(kAsidePrefix) + stamp(now);
    fs::path target = vaultDirectory / base;
    // A second folder within the same second gets "-2", the next "-3".
    for (int n = 2; present(target); ++n) target = vaultDirectory / (base + "-" + std::to_string(n));
    posix::createDirectories(target, posix::privateFolderMode);
    return target;
}

// Absent names are skipped. A rename replaces a file of the same name, so `aside` should be
// freshly made.
void moveInto(const fs::path& vaultDirectory, const fs::path& aside) {
    for (const char* name : kNames) {
        const fs::path source = vaultDirectory / name;
        if (present(source)) fs::rename(source, aside / name);
    }
}

// The folder comes first, since a rename does not create its target's parent. If a move throws,
// the folder stays with what it already received.
fs::path moveAside(const fs::path& vaultDirectory, Timestamp now) {
    const fs::path target = makeAsideFolder(vaultDirectory, now);
    moveInto(vaultDirectory, target);
    return target;
}

}  // namespace tovra::VaultLeftovers
