#pragma once
// Small POSIX file helpers shared by the key store and the vault's payload files. Every
// failure throws std::filesystem::filesystem_error carrying the errno and the path.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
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
void writeAll(int fd, const std::uint8_t* data, std::size_t size, const std::filesystem::path& path,
              const std::string& what);
inline void writeAll(int fd, const Bytes& contents, const std::filesystem::path& path, const std::string& what) {
    writeAll(fd, contents.data(), contents.size(), path, what);
}
// Opens a file for reading (-1 and errno when it cannot): never waits in the opening, as for
// a pipe put in a file's place, which then reads as empty unless someone writes to it.
int openForReading(const std::filesystem::path& path);
// Reads to the end of the file.
Bytes readAll(int fd, const std::filesystem::path& path, const std::string& what);
// Flushes a folder's entries (a rename inside it) to the disk.
void syncDirectory(const std::filesystem::path& directory, const std::string& what);

// Everything the program writes under its data folder is private to the user, whatever the
// umask: files 0600, folders 0700.
inline constexpr mode_t privateFileMode = 0600;
inline constexpr mode_t privateFolderMode = 0700;

// Creates the folder and any missing parents, each one it creates with exactly `mode`; an
// existing folder is left as it is.
void createDirectories(const std::filesystem::path& directory, mode_t mode);
// Gives an existing file or folder exactly `mode` when it has another (a symbolic link is
// left alone); false when nothing is there.
bool restrictMode(const std::filesystem::path& path, mode_t mode);

}  // namespace tovra::posix
