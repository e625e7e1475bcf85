#pragma once
// A child process for the program's end-to-end tests: output collected as it arrives, waits
// bounded by a deadline while the event loop runs, and killed on destruction if still alive.
#include <QProcess>
#include <QTest>

#include <functional>

namespace tovra::test {

constexpr int kChildDeadlineMs = 20000;

class ChildProcess {
public:
    ChildProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setProcessEnvironment(environment);
        process_.start();
    }
    ~ChildProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kChildDeadlineMs);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() { return process_.waitForStarted(kChildDeadlineMs); }
    qint64 pid() const { return process_.processId(); }
    QProcess& process() { return process_; }

    QByteArray standardOutput() {
        output_ += process_.readAllStandardOutput();
        return output_;
    }
    QByteArray standardError() {
        error_ += process_.readAllStandardError();
        return error_;
    }

    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kChildDeadlineMs) {
        return QTest::qWaitFor(condition, timeoutMs);
    }
    bool waitForExit(int timeoutMs = kChildDeadlineMs) {
        return waitUntil([this] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
    }

private:
    QProcess process_;
    QByteArray output_;
    QByteArray error_;
};

}  // namespace tovra::test
