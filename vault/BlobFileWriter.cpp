#include "vault/BlobFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "vault/Uuid.h"

namespace tovra {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

void writeAll(int fd, const Bytes& contents, const std::filesystem::path& path) {
    const std::uint8_t* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write blob file", path, errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

void AtomicBlobFileWriter::write(const std::filesystem::path& destination, const Bytes& contents) {
    auto folder = destination.parent_path();
    auto temporary = folder / ("." + destination.filename().string() + "." + makeUuidString() + ".tmp");
    {
        FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() < 0) fail("cannot create blob file", temporary, errno);
        try {
            writeAll(fd.get(), contents, temporary);
            if (::fsync(fd.get()) != 0) fail("cannot sync blob file", temporary, errno);
            if (::close(fd.release()) != 0) fail("cannot close blob file", temporary, errno);
        } catch (...) {
            ::unlink(temporary.c_str());
            throw;
        }
    }
    if (::rename(temporary.c_str(), destination.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        fail("cannot move blob file into place", destination, error);
    }
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0) fail("cannot sync blob folder", folder, errno);
}

Bytes readWholeFile(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail("cannot open blob file", path, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) fail("cannot read blob file", path, errno);
    if (S_ISDIR(info.st_mode)) fail("cannot read blob file", path, EISDIR);
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot read blob file", path, errno);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

}  // namespace tovra
