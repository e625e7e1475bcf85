#pragma once
#include <QObject>

#include "ui/chrome/MainThreadHeartbeat.h"

namespace tovra {

// A trace for the benchmarks, built only when the trace names "stall" (TraceLines::named):
// a 1 ms heartbeat on the main thread, and for every gap of at least reportedGapMs between two
// of its beats a line, written when the gap ends:
//   tovra-trace: stall <ms> cpu=<the main thread's CPU ms in it> end=<CLOCK_MONOTONIC ns>
// so a benchmark that drives the program from outside finds the stalls of what it did. Main
// thread only.
class StallTrace final : public QObject {
public:
    static constexpr double reportedGapMs = 8;

    explicit StallTrace(QObject* parent = nullptr);
    static bool requested();

private:
    MainThreadHeartbeat heartbeat_;
};

}  // namespace tovra
