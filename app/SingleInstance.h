#pragma once
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>

namespace tovra {

// One running copy per user. The first launch holds an advisory lock (released by the kernel
// when the process ends, however it ends) and listens on the local socket "tovra-<uid>"; a
// later launch finds the lock taken, sends "reopen" over the socket and exits once the running
// copy answers. A copy that is quitting answers so instead, and the later launch waits for its
// lock and runs: a start right after a quit is never lost. A socket file left behind by a copy
// that crashed is replaced, because its lock went with it.
//
// The folder is $XDG_RUNTIME_DIR when that is an existing directory (private to the user),
// else "tovra-<uid>" in the temporary folder, made private (0700) to this user: a folder there
// that another user made, or that others may write to, is refused rather than used. Only
// peers of the same user are listened to. Main thread only.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        first,        // this process is the running copy; call listen() once Qt is up
        reopenSent,   // another copy runs and was asked to re-open; exit with status 0
        unreachable,  // another copy holds the lock but does not answer
        failed,       // the lock file could not be opened; see errorString()
    };

    enum class Kind { vault, demo };
    // A demo runs beside the real program: neither stands in for the other.
    explicit SingleInstance(std::filesystem::path folder, Kind kind = Kind::vault, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The folder to hold the lock and the socket, or why there is none to use.
    struct Folder {
        std::filesystem::path path;
        QString error;  // empty when `path` is usable
    };
    static Folder defaultFolder();
    // "tovra-<uid>" in `temporary`, created 0700 when missing; an existing one must be a real
    // folder (no symbolic link) of this user that no one else may enter.
    static Folder privateFolderIn(const std::filesystem::path& temporary);
    static QString serverName(Kind kind = Kind::vault);  // "tovra-<uid>", a demo's "tovra-<uid>-demo"
    std::filesystem::path socketPath() const { return folder_ / serverName(kind_).toStdString(); }
    std::filesystem::path lockPath() const { return folder_ / (serverName(kind_).toStdString() + ".lock"); }

    // Plain POSIX; needs no application object. While another copy holds the lock, tries to
    // reach its socket until `deadline` (it may still be starting); when that copy answers that
    // it is quitting, waits up to a minute more for its lock and then runs.
    Claim claim(std::chrono::milliseconds deadline);
    // Listens for later launches (after claim() answered first); false when that failed.
    bool listen();
    QString errorString() const { return error_; }
    // Asked on each re-open request: while it answers true, the request is answered "quitting"
    // and not passed on.
    void answerQuittingWhile(std::function<bool()> quitting) { quitting_ = std::move(quitting); }

signals:
    // A later launch asked this copy to re-open.
    void reopenRequested();

private:
    void accept();

    std::filesystem::path folder_;
    Kind kind_;
    int lockFd_ = -1;
    QLocalServer server_;
    QString error_;
    std::function<bool()> quitting_;
};

}  // namespace tovra
