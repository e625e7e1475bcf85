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
#include <vector>

namespace tovra {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderPrefix = "tovra-import-";
constexpr std::size_t kChunkBytes = 1 << 20;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void fail(const char* what, const fs::path& from, const fs::path& to) {
    throw fs::filesystem_error(what, from, to, std::error_code(errno, std::generic_category()));
}

void copyStopping(const fs::path& from, const fs::path& to, const std::function<bool()>& stopped) {
    const FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) fail("cannot open the store", from, to);
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) fail("cannot read the store", from, to);
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        fail("the store is not a regular file", from, to);
    }
    const FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) fail("cannot create the copy", from, to);
    std::vector<char> chunk(kChunkBytes);
    off_t length = 0;
    for (;;) {
        if (stopped && stopped()) throw std::runtime_error("the import was stopped");
        const ssize_t got = ::read(in.get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            fail("cannot read the store", from, to);
        }
        if (got == 0) break;
        length += got;
        if (std::all_of(chunk.begin(), chunk.begin() + got, [](char c) { return c == 0; })) {
            if (::lseek(out.get(), got, SEEK_CUR) < 0) fail("cannot write the copy", from, to);
            continue;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out.get(), chunk.data() + written, static_cast<std::size_t>(got - written));
            if (put < 0) {
                if (errno == EINTR) continue;
                fail("cannot write the copy", from, to);
            }
            written += put;
        }
    }
    // A store ending in zeros: the hole at the end counts too.
    if (::ftruncate(out.get(), length) != 0) fail("cannot write the copy", from, to);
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
    PrivateTemporaryFolder::removeStale(temporaryDirectory, kFolderPrefix,
                                        {"store.sqlite", "store.sqlite-wal", "store.sqlite-journal"});
}

}  // namespace tovra
