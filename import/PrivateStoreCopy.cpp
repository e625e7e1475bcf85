/*
 * Copies an SQLite store and its side files, chunk by chunk, into a temporary folder owned by the
 * object. The constructor copies the main file first, then each side file under the copy's name
 * plus the same suffix, which is where SQLite looks for them. A stop or a failed copy throws out
 * of the constructor.
 */
#include "import/PrivateStoreCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "core/PosixFile.h"

namespace tovra {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderPrefix = "tovra-import-";
constexpr std::size_t kChunkBytes = 1 << 20;

void copyStopping(const fs::path& from, const fs::path& to, const std::function<bool()>& stopped) {
    // O_NONBLOCK keeps the open from hanging on a FIFO; the type is then checked on the open
    // descriptor, so the file tested is the file read.
    const posix::FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) posix::throwError("cannot open the store", from, errno);
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) posix::throwError("cannot read the store", from, errno);
    if (!S_ISREG(info.st_mode)) posix::throwError("the store is not a regular file", from, EINVAL);
    const posix::FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, posix::privateFileMode));
    if (out.get() < 0) posix::throwError("cannot create the copy", to, errno);
    Bytes chunk(kChunkBytes);
    // Counts skipped zeros too: after 1 MiB of data and 1 MiB of zeros the file still ends at 1
    // MiB, until ftruncate sets it to 2 MiB.
    off_t length = 0;
    for (;;) {
        if (stopped && stopped()) throw std::runtime_error("the import was stopped");
        const ssize_t got = ::read(in.get(), chunk.data(), chunk.size());
        if (got < 0) {
            // An interrupted read starts the loop again, so the stop is asked about first.
            if (errno == EINTR) continue;
            posix::throwError("cannot read the store", from, errno);
        }
        if (got == 0) break;
        length += got;
        // One non-zero byte is enough to have the whole chunk written.
        if (std::all_of(chunk.begin(), chunk.begin() + got, [](std::uint8_t byte) { return byte == 0; })) {
            if (::lseek(out.get(), got, SEEK_CUR) < 0) posix::throwError("cannot write the copy", to, errno);
            continue;
        }
        posix::writeAll(out.get(), chunk.data(), static_cast<std::size_t>(got), to, "cannot write the copy");
    }
    // A store ending in zeros: the hole at the end counts too.
    if (::ftruncate(out.get(), length) != 0) posix::throwError("cannot write the copy", to, errno);
}

}  // namespace

// A copy that fails halfway leaves nothing: the folder goes with the half-built object.
PrivateStoreCopy::PrivateStoreCopy(const fs::path& store, const std::function<bool()>& stopped)
    : folder_(fs::temp_directory_path(), kFolderPrefix), copy_(folder_.path() / "store.sqlite") {
    copyStopping(store, copy_, stopped);
    for (const char* suffix : {"-wal", "-journal"}) {
        const fs::path side = store.string() + suffix;
        std::error_code ec;
        if (fs::is_regular_file(side, ec)) copyStopping(side, copy_.string() + suffix, stopped);
    }
}

void PrivateStoreCopy::removeStale(const fs::path& temporaryDirectory) {
    // These names must match what the constructor writes: a folder holding any other file is not
    // removed.
    PrivateTemporaryFolder::removeStale(temporaryDirectory, kFolderPrefix,
                                        {"store.sqlite", "store.sqlite-wal", "store.sqlite-journal"});
}

}  // namespace tovra
