#pragma once
// A Qt warning printed while a test runs fails that test: the program's console stays free of
// Qt warnings in normal use. The test mains install the guard once; a test that provokes a
// message on purpose declares it with ExpectedQtMessage.
#include <QString>

namespace tovra::test {

// Installs the message handler: every QtWarningMsg, QtCriticalMsg or QtFatalMsg that no
// ExpectedQtMessage claims adds a failure to the running test (from any thread) and is printed
// as usual. Idempotent.
void failTestsOnQtWarnings();

// While it lives, messages containing `text` are expected: printed, counted, not failures.
class ExpectedQtMessage {
public:
    explicit ExpectedQtMessage(QString text);
    ~ExpectedQtMessage();
    ExpectedQtMessage(const ExpectedQtMessage&) = delete;
    ExpectedQtMessage& operator=(const ExpectedQtMessage&) = delete;

    int seen() const;

private:
    int id_;
};

// The environment a program under test is started with so that its own Qt messages carry
// their kind ("qt-warning: …"), and the lines of its standard error that are Qt warnings.
inline constexpr const char* kTaggedMessagePattern =
    "%{if-warning}qt-warning: %{endif}%{if-critical}qt-critical: %{endif}%{if-fatal}qt-fatal: %{endif}%{message}";
QStringList qtWarningLines(const QByteArray& standardError);

}  // namespace tovra::test
