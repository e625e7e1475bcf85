/*
 * Carries out the key store's file steps with POSIX calls and turns their errno values into
 * exceptions. A new key is written in full to a temporary file, which becomes visible under its
 * real name only through a later rename and folder flush. A missing file is an ordinary result for
 * reading and removing, not an error.
 */
#include "crypto/KeyFileIo.h"

#include "core/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

namespace tovra {

namespace fs = std::filesystem;

namespace {

using posix::FileDescriptor;

[[noreturn]] void throwErrno(const std::string& what, const fs::path& path) { posix::throwError(what, path, errno); }

}  // namespace

void PosixKeyFileIo::createDirectories(const fs::path& directory, mode_t mode) {
    posix::createDirectories(directory, mode);
}

std::optional<Bytes> PosixKeyFileIo::readFile(const fs::path& file) {
    FileDescriptor fd(posix::openForReading(file));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        throwErrno("cannot open key file", file);
    }
    return posix::readAll(fd.get(), file, "cannot read key file");
}

fs::path PosixKeyFileIo::writeTemporary(const fs::path& directory, const std::string& stem, const Bytes& bytes,
                                        mode_t mode) {
    // The stem "dek.bin" gives ".dek.bin.XXXXXX". mkostemp replaces the X's in place, so the path
    // is taken from the pattern only afterwards.
    std::string pattern = (directory / ("." + stem + ".XXXXXX")).string();
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0) throwErrno("cannot create temporary key file", pattern);
    const fs::path path = pattern;
    auto fail = [&](const char* what) {
        // unlink may change errno, and the error to report is the earlier one.
        const int saved = errno;
        ::unlink(path.c_str());
        errno = saved;
        throwErrno(what, path);
    };
    if (::fchmod(fd.get(), mode) != 0) fail("cannot set key file permissions");
    // writeAll reports by throwing, so the file is removed here and not through fail.
    try {
        posix::writeAll(fd.get(), bytes, path, "cannot write key file");
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
    // Flushed before the caller renames it; otherwise a crash could leave the final name on
    // incomplete contents.
    if (::fsync(fd.get()) != 0) fail("cannot flush key file");
    // release gives up ownership first, so the descriptor is not closed a second time by its
    // destructor.
    if (::close(fd.release()) != 0) fail("cannot close key file");
    return path;
}

void PosixKeyFileIo::rename(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw fs::filesystem_error("cannot move key file into place", from, to,
                                   std::error_code(errno, std::generic_category()));
    }
}

void PosixKeyFileIo::syncDirectory(const fs::path& directory) {
    posix::syncDirectory(directory, "cannot flush key folder");
}

bool PosixKeyFileIo::removeFile(const fs::path& file) {
    if (::unlink(file.c_str()) == 0) return true;
    if (errno == ENOENT) return false;
    throwErrno("cannot remove key file", file);
}

}  // namespace tovra
