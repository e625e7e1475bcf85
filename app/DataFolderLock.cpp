/*
 * Lets one holder at a time claim a folder through an flock on a lock file, kept from a successful
 * claim() until destruction; the pid written there tells a copy that lost who runs.
 */
#include "app/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/PosixFile.h"

namespace tovra {

DataFolderLock::DataFolderLock(std::filesystem::path folder) : folder_(std::move(folder)) {}

DataFolderLock::~DataFolderLock() {
    // Closing releases the lock; the file stays, so the folder never loses its lock's inode
    // while another copy waits to take it.
    if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::Claim DataFolderLock::claim() {
    auto failure = [this](const char* what, int error) {
        error_ = std::string(what) + " " + lockPath().string() + ": " + std::strerror(error);
        return Claim::failed;
    };
    try {
        posix::createDirectories(folder_, posix::privateFolderMode);
    } catch (const std::filesystem::filesystem_error& error) {
        error_ = error.what();
        return Claim::failed;
    }
    // No O_TRUNC: a claim that loses must leave the holder's pid readable. O_CLOEXEC keeps
    // programs started later from inheriting the descriptor and, with it, the lock.
    const int fd = ::open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, posix::privateFileMode);
    if (fd < 0) return failure("cannot open", errno);
    // The lock belongs to this open, not to the process, so a second claim() while held also gets
    // heldElsewhere.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Claim::heldElsewhere;
        return failure("cannot lock", error);
    }
    fd_ = fd;
    // Only the holder writes, so a later copy can say which process runs.
    (void)::fchmod(fd_, posix::privateFileMode);
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, pid.data(), pid.size(), 0);
    return Claim::held;
}

// Takes no lock, so the pid may be that of a process that has ended.
pid_t DataFolderLock::holder() const {
    const int fd = ::open(lockPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text, text + n, pid);
    // Parsing stops at the line feed: "4321\n" gives 4321, while text without leading digits, or
    // "0", gives 0.
    return error == std::errc() && end != text && pid > 0 ? pid : 0;
}

}  // namespace tovra
