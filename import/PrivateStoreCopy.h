#pragma once
#include <filesystem>
#include <functional>

#include "core/PrivateTemporaryFolder.h"

namespace tovra {

// A private copy of an SQLite store (with its -wal and -journal files, when present) in a
// fresh folder of mode 0700 under the temporary folder, removed again on destruction.
//
// Reading the copy instead of the original means nothing is ever created or changed next
// to another application's files (SQLite would otherwise add -shm/-wal files or replay a
// journal), while data still in the write-ahead log is seen.
// The copy asks `stopped` between megabytes: a store of gigabytes takes long to copy, and a
// quit, a wipe or a lock does not wait for it. Runs of zero bytes stay holes in the copy.
// Throws std::filesystem::filesystem_error when the copy cannot be made, and
// std::runtime_error when `stopped` answered true.
class PrivateStoreCopy {
public:
    explicit PrivateStoreCopy(const std::filesystem::path& store, const std::function<bool()>& stopped = {});
    PrivateStoreCopy(const PrivateStoreCopy&) = delete;
    PrivateStoreCopy& operator=(const PrivateStoreCopy&) = delete;

    const std::filesystem::path& path() const { return copy_; }

    // Removes the copies that a stopped process left in `temporaryDirectory`: folders of this
    // user named like ours ("tovra-import-" and six characters) holding nothing but the copied
    // store files. A copy in use is locked and stays. Never throws.
    static void removeStale(const std::filesystem::path& temporaryDirectory);

private:
    PrivateTemporaryFolder folder_;
    std::filesystem::path copy_;
};

}  // namespace tovra
