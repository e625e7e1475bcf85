#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tovra {

// The one trace the end-to-end tests and the benchmarks read from the program's standard
// error (tests/support/qt/ProgramTrace.h is its reader). It is off unless the environment sets
// TOVRA_TRACE: empty, "1" or "all" switch on every kind of line, a list of kinds separated by
// commas ("launcher,focus") only those. Off, nothing traces: the tracers are not even built.
// Every line is "tovra-trace: <kind> <rest>"; the lines of one write go out in one piece and
// are flushed at once, so a reader waiting for a line sees it as soon as it is written. Main
// thread only.
class TraceLines {
public:
    static constexpr const char* variable = "TOVRA_TRACE";

    // Whether the environment asks for lines of `kind` (their first word).
    static bool requested(QStringView kind);
    // Whether the environment names `kind` itself ("1" and "all" do not): for a trace that
    // costs the program work of its own.
    static bool named(QStringView kind);
    // Writes each of `lines` (each starting with its kind) behind the prefix, then flushes.
    static void write(const QStringList& lines);
    static void write(const QString& line) { write(QStringList{line}); }
    // "state <label> <key> <value>": a value of the program's own that a test waits for (the
    // selected clip of a view, a scroll position, whether a picture is drawn), written where it
    // changes. `label` and `key` are single words; `value` is kept on one line.
    static void state(const QString& label, const QString& key, const QString& value);
};

}  // namespace tovra
