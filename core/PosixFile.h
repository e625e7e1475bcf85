#pragma once
// Small POSIX file helpers shared by the key store and the vault's payload files. Every
// failure throws std::filesystem::filesystem_error carrying the errno and the path.
#include <filesystem>
#include <string>

#include "core/Types.h"

namespace tovra::posix {

[[noreturn]] void throwError(const std::string& what, const std::filesystem::path& path, int error);

// Closes on destruction, keeping the errno of the failure that matters.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Writes every byte, retrying interrupted and short writes.
void writeAll(int fd, const Bytes& contents, const std::filesystem::path& path, const std::string& what);
// Reads to the end of the file.
Bytes readAll(int fd, const std::filesystem::path& path, const std::string& what);
// Flushes a folder's entries (a rename inside it) to the disk.
void syncDirectory(const std::filesystem::path& directory, const std::string& what);

}  // namespace tovra::posix
