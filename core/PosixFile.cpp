/*
 * Wraps POSIX calls so that a failure reaches the caller as an exception with the errno, except in
 * openForReading, which returns -1. Writing and reading loop until the whole content has passed,
 * because a single call may move only part of it. The folder and mode helpers use chmod, so the
 * umask does not decide the result.
 */
#include "core/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace tovra::posix {

void throwError(const std::string& what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        const int saved = errno;
        ::close(fd_);
        errno = saved;
    }
}

void writeAll(int fd, const std::uint8_t* data, std::size_t size, const std::filesystem::path& path,
              const std::string& what) {
    const std::uint8_t* p = data;
    std::size_t left = size;
    // If 60 of 100 bytes are taken, p moves on 60 and the next call offers the remaining 40; size
    // 0 makes no call.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwError(what, path, errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

int openForReading(const std::filesystem::path& path) {
    // O_NONBLOCK lets the opening of a pipe with no writer return at once; O_NOCTTY keeps a
    // terminal from becoming the process's controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fd;
    // Reads wait again as reads of files do.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

Bytes readAll(int fd, const std::filesystem::path& path, const std::string& what) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) throwError(what, path, errno);
    if (S_ISDIR(info.st_mode)) throwError(what, path, EISDIR);
    Bytes bytes;
    // The size is only a hint for the reservation: the loop runs until read returns 0, so a file
    // that grew is still read whole.
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwError(what, path, errno);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

void syncDirectory(const std::filesystem::path& directory, const std::string& what) {
    FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0) throwError(what, directory, errno);
}

void createDirectories(const std::filesystem::path& directory, mode_t mode) {
    // Outermost first, so every folder made here gets the mode, not only the last one.
    std::vector<std::filesystem::path> missing;
    // Collects missing folders from the innermost out: with only /a there, /a/b/c gives c then b,
    // made in reverse. A relative path ends at the empty path, an absolute one at the root, which
    // is its own parent.
    for (std::filesystem::path p = directory; !p.empty(); p = p.parent_path()) {
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) break;
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), mode) != 0) {
            // The folder appeared since the check above, so it counts as existing and keeps its
            // mode.
            if (errno == EEXIST && std::filesystem::is_directory(*it)) continue;
            throwError("cannot create folder", *it, errno);
        }
        // mkdir honours the umask; the mode must hold exactly.
        if (::chmod(it->c_str(), mode) != 0) throwError("cannot set folder permissions", *it, errno);
    }
}

bool restrictMode(const std::filesystem::path& path, mode_t mode) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return false;
        throwError("cannot read permissions", path, errno);
    }
    // The mask includes the setuid, setgid and sticky bits, so 01700 differs from 0700. Links are
    // passed over because chmod would follow them and change the target.
    if (S_ISLNK(info.st_mode) || (info.st_mode & 07777) == mode) return true;
    if (::chmod(path.c_str(), mode) != 0) throwError("cannot set permissions", path, errno);
    return true;
}

}  // namespace tovra::posix
