/*
 * Puts a size limit beneath SQLite by wrapping the default file system and refusing writes that
 * would make the folder too large. The constructor copies the default one, replaces its open
 * function and registers the copy as the new default. Each file opened through it carries a table
 * of functions that pass calls on to the real file, and the write function first asks the
 * SmallDisk for room. The files and the registration point back to that object, so it must outlive
 * every connection opened through it.
 */
#include "tests/vault/SmallDisk.h"

#include <system_error>

namespace tovra::test {
namespace {

// A file of the small disk: the default file system's file follows it in the same block.
struct DiskFile {
    // Must stay the first member: SQLite hands back a pointer to it, which is cast to DiskFile.
    sqlite3_file base;
    SmallDisk* disk;
    // Points just behind this struct in the same block, so it is never freed on its own.
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<DiskFile*>(file)->real; }
const sqlite3_io_methods& realMethods(sqlite3_file* file) { return *real(file)->pMethods; }

int diskClose(sqlite3_file* f) { return realMethods(f).xClose(real(f)); }
int diskRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return realMethods(f).xRead(real(f), data, amount, offset);
}
int diskWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    sqlite3_int64 size = 0;
    // Only growth needs room, so overwriting works even on a full disk. Writing 4,096 bytes at
    // offset 4,096 of a 6,000-byte file ends at 8,192 and asks for 2,192.
    if (realMethods(f).xFileSize(real(f), &size) == SQLITE_OK && offset + amount > size) {
        // Writing past the end takes room the disk may not have, as ENOSPC would say.
        if (!reinterpret_cast<DiskFile*>(f)->disk->roomFor(static_cast<std::uintmax_t>(offset + amount - size))) {
            return SQLITE_FULL;
        }
    }
    return realMethods(f).xWrite(real(f), data, amount, offset);
}
int diskTruncate(sqlite3_file* f, sqlite3_int64 size) { return realMethods(f).xTruncate(real(f), size); }
int diskSync(sqlite3_file* f, int flags) { return realMethods(f).xSync(real(f), flags); }
int diskFileSize(sqlite3_file* f, sqlite3_int64* size) { return realMethods(f).xFileSize(real(f), size); }
int diskLock(sqlite3_file* f, int lock) { return realMethods(f).xLock(real(f), lock); }
int diskUnlock(sqlite3_file* f, int lock) { return realMethods(f).xUnlock(real(f), lock); }
int diskCheckReservedLock(sqlite3_file* f, int* out) { return realMethods(f).xCheckReservedLock(real(f), out); }
int diskFileControl(sqlite3_file* f, int op, void* arg) { return realMethods(f).xFileControl(real(f), op, arg); }
int diskSectorSize(sqlite3_file* f) { return realMethods(f).xSectorSize(real(f)); }
int diskDeviceCharacteristics(sqlite3_file* f) { return realMethods(f).xDeviceCharacteristics(real(f)); }
int diskShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return realMethods(f).xShmMap(real(f), region, size, extend, out);
}
int diskShmLock(sqlite3_file* f, int offset, int n, int flags) { return realMethods(f).xShmLock(real(f), offset, n, flags); }
void diskShmBarrier(sqlite3_file* f) { realMethods(f).xShmBarrier(real(f)); }
int diskShmUnmap(sqlite3_file* f, int deleteFlag) { return realMethods(f).xShmUnmap(real(f), deleteFlag); }
int diskFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return realMethods(f).xFetch(real(f), offset, amount, out);
}
int diskUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) { return realMethods(f).xUnfetch(real(f), offset, page); }

// Version 3 tells SQLite that the shared memory and the fetch functions are present. The entries
// are matched by position, so their order must follow the struct.
const sqlite3_io_methods kDiskMethods = {
    3,          diskClose,      diskRead,          diskWrite,         diskTruncate,
    diskSync,   diskFileSize,   diskLock,          diskUnlock,        diskCheckReservedLock,
    diskFileControl, diskSectorSize, diskDeviceCharacteristics, diskShmMap, diskShmLock,
    diskShmBarrier, diskShmUnmap, diskFetch,       diskUnfetch,
};

int diskOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* disk = static_cast<SmallDisk*>(vfs->pAppData);
    auto* opened = reinterpret_cast<DiskFile*>(file);
    opened->disk = disk;
    // The first byte after the DiskFile; the constructor reserves this space through szOsFile.
    opened->real = reinterpret_cast<sqlite3_file*>(opened + 1);
    // SQLite calls xClose on any file with a method table, even after a failed open, so this stays
    // null until the real file is open.
    opened->base.pMethods = nullptr;
    const int rc = disk->parent()->xOpen(disk->parent(), name, opened->real, flags, outFlags);
    if (rc == SQLITE_OK && opened->real->pMethods != nullptr) opened->base.pMethods = &kDiskMethods;
    return rc;
}

}  // namespace

SmallDisk::SmallDisk(std::filesystem::path root) : root_(std::move(root)) {
    // Must come before the registration below, or the lookup would find this disk itself and its
    // open would call itself.
    parent_ = sqlite3_vfs_find(nullptr);
    vfs_ = *parent_;
    vfs_.iVersion = parent_->iVersion;
    // SQLite allocates this many bytes per file. With 8-byte pointers that is 24 for DiskFile plus
    // the default file system's own size.
    vfs_.szOsFile = static_cast<int>(sizeof(DiskFile)) + parent_->szOsFile;
    vfs_.pNext = nullptr;
    vfs_.zName = "tovra-small-disk";
    vfs_.pAppData = this;
    vfs_.xOpen = diskOpen;
    // The 1 makes it the default, so connections that name no file system use it.
    sqlite3_vfs_register(&vfs_, 1);
}

SmallDisk::~SmallDisk() { sqlite3_vfs_unregister(&vfs_); }

std::uintmax_t SmallDisk::used() const {
    std::uintmax_t total = 0;
    std::error_code error;
    // The folder is walked anew at each call, so files removed meanwhile free their room. An error
    // in the walk ends it with the sum so far; a missing root gives 0.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code probe;
        if (it->is_regular_file(probe)) total += it->file_size(probe);
    }
    return total;
}

void SmallDisk::fillLeaving(std::uintmax_t spare) { capacity_ = used() + spare; }

bool SmallDisk::roomFor(std::uintmax_t growth) {
    // Without a limit the folder is not even measured. With 10,000 bytes used and 500 spare, the
    // capacity is 10,500: growth of 500 fits, 501 is refused.
    if (!capacity_ || used() + growth <= *capacity_) return true;
    ++refused_;
    return false;
}

}  // namespace tovra::test
