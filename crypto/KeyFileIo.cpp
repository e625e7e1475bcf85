#include "crypto/KeyFileIo.h"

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

[[noreturn]] void throwErrno(const std::string& what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// Closes on every path out, keeping errno of the failure that matters.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            const int saved = errno;
            ::close(fd_);
            errno = saved;
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

}  // namespace

void PosixKeyFileIo::createDirectories(const fs::path& directory, mode_t mode) {
    // Create outermost-first so every folder we make gets the mode, not only the last one.
    std::vector<fs::path> missing;
    for (fs::path p = directory; !p.empty(); p = p.parent_path()) {
        std::error_code ec;
        if (fs::is_directory(p, ec)) break;
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), mode) != 0) {
            if (errno == EEXIST && fs::is_directory(*it)) continue;
            throwErrno("cannot create folder", *it);
        }
        // mkdir honours the umask; the mode must hold exactly.
        if (::chmod(it->c_str(), mode) != 0) throwErrno("cannot set folder permissions", *it);
    }
}

std::optional<Bytes> PosixKeyFileIo::readFile(const fs::path& file) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        throwErrno("cannot open key file", file);
    }
    Bytes out;
    std::uint8_t buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno("cannot read key file", file);
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

fs::path PosixKeyFileIo::writeTemporary(const fs::path& directory, const std::string& stem, const Bytes& bytes,
                                        mode_t mode) {
    std::string pattern = (directory / ("." + stem + ".XXXXXX")).string();
    Fd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0) throwErrno("cannot create temporary key file", pattern);
    const fs::path path = pattern;
    auto fail = [&](const char* what) {
        const int saved = errno;
        ::unlink(path.c_str());
        errno = saved;
        throwErrno(what, path);
    };
    if (::fchmod(fd.get(), mode) != 0) fail("cannot set key file permissions");
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write key file");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) fail("cannot flush key file");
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
    Fd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) throwErrno("cannot open key folder", directory);
    if (::fsync(fd.get()) != 0) throwErrno("cannot flush key folder", directory);
}

bool PosixKeyFileIo::removeFile(const fs::path& file) {
    if (::unlink(file.c_str()) == 0) return true;
    if (errno == ENOENT) return false;
    throwErrno("cannot remove key file", file);
}

}  // namespace tovra
