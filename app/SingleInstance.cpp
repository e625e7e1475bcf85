#include "app/SingleInstance.h"

#include <QLocalSocket>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace tovra {
namespace {

namespace fs = std::filesystem;

const QByteArray kReopen = QByteArrayLiteral("reopen\n");
constexpr int kMaxMessage = 64;
constexpr std::chrono::milliseconds kPeerTimeout{2000};

const QByteArray kReopened = QByteArrayLiteral("reopened\n");
const QByteArray kQuitting = QByteArrayLiteral("quitting\n");
// How long a newcomer waits for a copy that said it is quitting to let go of the lock (a quit
// waits for stores under way and may clear the history first), and for one that hung up
// without an answer (it was ending, or it is an older copy that never answers) to let go.
constexpr std::chrono::seconds kQuitPatience{60};
constexpr std::chrono::seconds kHangUpGrace{5};
// While the running copy says it is quitting, it is asked again this often (its quit may be
// cancelled, and then it re-opens as asked).
constexpr std::chrono::milliseconds kAskAgain{500};

enum class Answer { reopened, quitting, hungUp, silent };

// Sends "reopen" to the socket and waits until `end` for the one-line answer; nullopt when
// nobody listens there (yet).
std::optional<Answer> askToReopen(const fs::path& socket, std::chrono::steady_clock::time_point end) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd, kReopen.constData(), static_cast<size_t>(kReopen.size()), MSG_NOSIGNAL) != kReopen.size()) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray reply;
    std::optional<Answer> answer;
    while (!answer) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            // Delivered, not answered in time (a copy whose main thread is busy): it re-opens
            // when it gets to it.
            answer = Answer::silent;
            break;
        }
        char buffer[kMaxMessage];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            answer = reply.isEmpty() ? Answer::hungUp : Answer::reopened;
            break;
        }
        reply.append(buffer, got);
        if (reply.contains('\n') || reply.size() >= kMaxMessage) answer = reply == kQuitting ? Answer::quitting : Answer::reopened;
    }
    ::close(fd);
    return answer;
}

bool peerIsThisUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(fs::path folder, Kind kind, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), kind_(kind) {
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

QString SingleInstance::serverName(Kind kind) {
    const QString name = QStringLiteral("tovra-%1").arg(::getuid());
    return kind == Kind::demo ? name + QStringLiteral("-demo") : name;
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds deadline) {
    using Clock = std::chrono::steady_clock;
    lockFd_ = ::open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        error_ = QStringLiteral("cannot open %1: %2")
                     .arg(QString::fromStdString(lockPath().string()), QString::fromLocal8Bit(std::strerror(errno)));
        return Claim::failed;
    }
    const auto giveUp = [this](Claim claim) {
        ::close(lockFd_);
        lockFd_ = -1;
        return claim;
    };
    auto end = Clock::now() + deadline;
    bool heardQuitting = false;
    std::optional<Clock::time_point> hungUpSince;
    Clock::time_point lastAsked;
    while (true) {
        // Free again: the copy that held it has ended (a quit, a crash), and this one runs.
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return Claim::first;
        const auto now = Clock::now();
        const bool ask = !hungUpSince && (!heardQuitting || now - lastAsked >= kAskAgain);
        if (ask) {
            lastAsked = now;
            if (const std::optional<Answer> answer = askToReopen(socketPath(), std::max(end, now + kAskAgain))) {
                switch (*answer) {
                    case Answer::reopened:
                    case Answer::silent: return giveUp(Claim::reopenSent);
                    case Answer::quitting:
                        // It is going away: this launch is the one that runs, once it has.
                        if (!heardQuitting) {
                            heardQuitting = true;
                            end = std::max(end, now + kQuitPatience);
                        }
                        break;
                    case Answer::hungUp:
                        // An ending copy, whose lock goes with it in a moment, or an older one
                        // that never answers and stays: it has the request either way, so it is
                        // not asked again.
                        hungUpSince = now;
                        break;
                }
            }
        }
        if (hungUpSince && Clock::now() - *hungUpSince >= kHangUpGrace) return giveUp(Claim::reopenSent);
        if (Clock::now() >= end) return giveUp(Claim::unreachable);
        // The running copy may not listen yet, or not have let go; no event loop runs here.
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
                // A copy that is quitting says so: the launch that asked runs once it has ended.
                const bool quitting = reopen && quitting_ && quitting_();
                if (reopen) socket->write(quitting ? kQuitting : kReopened);
                socket->disconnectFromServer();
                if (reopen && !quitting) emit reopenRequested();
            }
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that connects and says nothing is not kept.
        QTimer::singleShot(kPeerTimeout, socket, [socket] { socket->abort(); });
    }
}

}  // namespace tovra
