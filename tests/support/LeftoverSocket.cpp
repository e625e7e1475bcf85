/*
 * Makes a stale Unix socket file by binding a stream socket and closing it again without ever
 * listening; closing does not unlink the file.
 */
#include "tests/support/LeftoverSocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace tovra::test {

bool leaveBoundSocket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal size is refused too, because strcpy also writes the terminating zero.
    if (path.native().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && std::filesystem::exists(path);
}

}  // namespace tovra::test
