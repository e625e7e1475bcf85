/*
 * Logs every gap the main-thread heartbeat reports as one trace line, from construction on.
 */
#include "app/StallTrace.h"

#include <time.h>

#include "ui/chrome/TraceLines.h"

namespace tovra {

StallTrace::StallTrace(QObject* parent) : QObject(parent) {
    heartbeat_.reportedGapMs = reportedGapMs;
    heartbeat_.onGap = [](const MainThreadHeartbeat::Stall& gap) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Widened before the multiplication: 5 s and 20 ns give 5000000020, more than 32 bits
        // hold.
        const long long end = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
        TraceLines::write(QStringLiteral("stall %1 cpu=%2 end=%3")
                              .arg(gap.ms, 0, 'f', 1)
                              .arg(gap.cpuMs, 0, 'f', 1)
                              .arg(end));
    };
    // Started last, so the threshold and the callback are in place before the first beat.
    heartbeat_.start();
}

// Named only: the heartbeat wakes the main thread every millisecond.
bool StallTrace::requested() { return TraceLines::named(u"stall"); }

}  // namespace tovra
