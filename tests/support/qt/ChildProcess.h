#pragma once
// A child process of an end-to-end test: its output is collected as it arrives (standard
// output also as complete lines), every wait is bounded by the deadline given at start while
// the event loop runs, and it is killed on destruction so no process outlives its test.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace tovra::test {

class ChildProcess {
public:
    using LineMatch = std::function<bool(const QString&)>;

    // Starts `program`; `deadline` bounds starting, waiting for output or exit, and the kill.
    ChildProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                 std::chrono::milliseconds deadline);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started();
    qint64 pid() const;
    // For writing to its standard input and reading how it exited.
    QProcess& process();

    bool finished() const;
    bool waitForExit();
    // Kills it if it is still running and waits for it to go.
    void stop();

    // Everything written so far.
    QByteArray standardOutput();
    QByteArray standardError();

    // Runs `check` with everything the process wrote to standard error once it is stopped
    // (when this object goes), e.g. to fail the test on the warnings it printed.
    void checkStandardErrorAtEnd(std::function<void(const QByteArray&)> check) { endCheck_ = std::move(check); }

    // Whether a complete line of standard output so far satisfies `match`.
    bool hasLine(const LineMatch& match);
    bool waitForLine(const LineMatch& match);

private:
    void collect();

    QProcess process_;
    std::chrono::milliseconds deadline_;
    QByteArray output_;
    QByteArray error_;
    QByteArray partialLine_;
    QStringList lines_;
    std::function<void(const QByteArray&)> endCheck_;
};

}  // namespace tovra::test
