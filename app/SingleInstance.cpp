#include "app/SingleInstance.h"

#include <QLocalSocket>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace tovra {
namespace {

namespace fs = std::filesystem;

const QByteArray kReopen = QByteArrayLiteral("reopen\n");
constexpr int kMaxMessage = 64;
constexpr std::chrono::milliseconds kPeerTimeout{2000};

// Sends "reopen" to the socket; false when nobody listens there (yet).
bool sendReopen(const fs::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool sent = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        sent = ::send(fd, kReopen.constData(), static_cast<size_t>(kReopen.size()), MSG_NOSIGNAL) == kReopen.size();
    }
    ::close(fd);
    return sent;
}

bool peerIsThisUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(fs::path folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() {
    server_.close();  // removes the socket file
    if (lockFd_ >= 0) ::close(lockFd_);
}

SingleInstance::Folder SingleInstance::defaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime != nullptr && *runtime == '/' && fs::is_directory(runtime, ec)) return {runtime, {}};
    const fs::path temporary = fs::temp_directory_path(ec);
    if (ec) return {{}, QStringLiteral("no temporary folder: %1").arg(QString::fromStdString(ec.message()))};
    return privateFolderIn(temporary);
}

SingleInstance::Folder SingleInstance::privateFolderIn(const fs::path& temporary) {
    const fs::path folder = temporary / serverName().toStdString();
    const QString shown = QString::fromStdString(folder.string());
    // Made private from the start; an existing one is checked without following a link, so a
    // name another user planted in the shared folder can never lead elsewhere.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return {{}, QStringLiteral("cannot create %1: %2").arg(shown, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return {{}, QStringLiteral("cannot read %1: %2").arg(shown, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    if (!S_ISDIR(info.st_mode)) return {{}, QStringLiteral("%1 is not a folder").arg(shown)};
    if (info.st_uid != ::getuid()) return {{}, QStringLiteral("%1 belongs to another user").arg(shown)};
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return {{}, QStringLiteral("%1 is open to other users (it must be private, mode 0700)").arg(shown)};
    }
    return {folder, {}};
}

QString SingleInstance::serverName() { return QStringLiteral("tovra-%1").arg(::getuid()); }

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds deadline) {
    lockFd_ = ::open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        error_ = QStringLiteral("cannot open %1: %2")
                     .arg(QString::fromStdString(lockPath().string()), QString::fromLocal8Bit(std::strerror(errno)));
        return Claim::failed;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return Claim::first;

    ::close(lockFd_);
    lockFd_ = -1;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (true) {
        if (sendReopen(socketPath())) return Claim::reopenSent;
        if (std::chrono::steady_clock::now() >= end) return Claim::unreachable;
        // The running copy may not listen yet; no event loop runs at this point.
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

bool SingleInstance::listen() {
    const QString path = QString::fromStdString(socketPath().string());
    // Holding the lock means any socket file there is a crashed copy's leftover.
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(path)) {
        error_ = server_.errorString();
        return false;
    }
    return true;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->read(kMaxMessage + 1 - buffer->size()));
            if (buffer->size() > kMaxMessage) {
                socket->abort();
                return;
            }
            if (buffer->endsWith('\n')) {
                const bool reopen = *buffer == kReopen;
                socket->disconnectFromServer();
                if (reopen) emit reopenRequested();
            }
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that connects and says nothing is not kept.
        QTimer::singleShot(kPeerTimeout, socket, [socket] { socket->abort(); });
    }
}

}  // namespace tovra
