#pragma once
#include <QString>
#include <QStringList>

namespace tovra {

// The traces the end-to-end tests and the benchmarks read from the program's standard error.
// Each is switched on by its own environment variable and writes whole lines,
// "tovra-trace: <line>", flushed at once so that a reader waiting for a line sees it as soon
// as it is written. Main thread only.
class TraceLines {
public:
    // Whether the environment sets `variable` (to anything, empty included).
    static bool requested(const char* variable);
    // Writes each of `lines` behind the prefix, then flushes.
    static void write(const QStringList& lines);
    static void write(const QString& line) { write(QStringList{line}); }
};

}  // namespace tovra
