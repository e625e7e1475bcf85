/*
 * Runs a QProcess and gathers its two output channels in buffers that only grow. The channels are
 * drained when a caller asks, so each getter and each round of a wait first takes over what has
 * arrived. Standard output is also cut into lines, which hasLine() and waitForLine() search from
 * the first one on.
 */
#include "tests/support/qt/ChildProcess.h"

#include "tests/support/qt/WaitUntil.h"

namespace tovra::test {

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment, std::chrono::milliseconds deadline)
    : deadline_(deadline) {
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
}

ChildProcess::~ChildProcess() {
    // Stopped first, so that the check sees the complete standard error.
    stop();
    if (endCheck_) endCheck_(standardError());
}

bool ChildProcess::started() {
    return process_.waitForStarted(static_cast<int>(deadline_.count()));
}

qint64 ChildProcess::pid() const {
    return process_.processId();
}

QProcess& ChildProcess::process() {
    return process_;
}

bool ChildProcess::finished() const {
    // Also true for a process that failed to start.
    return process_.state() == QProcess::NotRunning;
}

bool ChildProcess::waitForExit() {
    return waitUntil([this] { return finished(); }, deadline_);
}

void ChildProcess::stop() {
    if (!finished()) {
        process_.kill();
        process_.waitForFinished(static_cast<int>(deadline_.count()));
    }
}

QByteArray ChildProcess::standardOutput() {
    collect();
    return output_;
}

QByteArray ChildProcess::standardError() {
    error_ += process_.readAllStandardError();
    return error_;
}

bool ChildProcess::hasLine(const LineMatch& match) {
    collect();
    for (const QString& line : lines_)
        if (match(line)) return true;
    return false;
}

bool ChildProcess::waitForLine(const LineMatch& match) {
    return waitUntil([&] { return hasLine(match); }, deadline_);
}

void ChildProcess::collect() {
    const QByteArray more = process_.readAllStandardOutput();
    output_ += more;
    partialLine_ += more;
    qsizetype end;
    // Cut as bytes before decoding, so a UTF-8 character split between two reads stays whole:
    // "ab\ncd" appends "ab" and keeps "cd" for the next call.
    while ((end = partialLine_.indexOf('\n')) >= 0) {
        lines_.append(QString::fromUtf8(partialLine_.left(end)));
        partialLine_.remove(0, end + 1);
    }
}

}  // namespace tovra::test
