/*
 * Writes a blob through a temporary sibling file and reads blobs back whole. The order of the
 * write matters: fsync puts the contents on disk before rename exposes them under the final name,
 * and the folder is synced last so that the name itself survives a crash.
 */
#include "vault/BlobFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/PosixFile.h"
#include "vault/Uuid.h"

namespace tovra {

using posix::FileDescriptor;

void AtomicBlobFileWriter::write(const std::filesystem::path& destination, const Bytes& contents) {
    auto folder = destination.parent_path();
    // In the same folder, because rename cannot cross file systems; the UUID keeps concurrent
    // writes to one destination apart.
    auto temporary = folder / ("." + destination.filename().string() + "." + makeUuidString() + ".tmp");
    {
        FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, posix::privateFileMode));
        if (fd.get() < 0) posix::throwError("cannot create blob file", temporary, errno);
        try {
            // The umask may have taken bits from the mode; it must hold exactly.
            if (::fchmod(fd.get(), posix::privateFileMode) != 0) {
                posix::throwError("cannot set blob file permissions", temporary, errno);
            }
            posix::writeAll(fd.get(), contents, temporary, "cannot write blob file");
            if (::fsync(fd.get()) != 0) posix::throwError("cannot sync blob file", temporary, errno);
            // release() gives up the descriptor, so it is not closed a second time when fd goes
            // out of scope.
            if (::close(fd.release()) != 0) posix::throwError("cannot close blob file", temporary, errno);
        } catch (...) {
            ::unlink(temporary.c_str());
            throw;
        }
    }
    if (::rename(temporary.c_str(), destination.c_str()) != 0) {
        // Saved first, since unlink may overwrite errno.
        const int error = errno;
        ::unlink(temporary.c_str());
        posix::throwError("cannot move blob file into place", destination, error);
    }
    posix::syncDirectory(folder, "cannot sync blob folder");
}

Bytes readWholeFile(const std::filesystem::path& path) {
    FileDescriptor fd(posix::openForReading(path));
    if (fd.get() < 0) posix::throwError("cannot open blob file", path, errno);
    return posix::readAll(fd.get(), path, "cannot read blob file");
}

}  // namespace tovra
