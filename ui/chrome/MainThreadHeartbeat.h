#pragma once
// Header only, Qt Core only: the benchmarks use it without linking the surfaces.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace tovra {

// How long the main thread goes without turning its event loop: a precise 1 ms timer ticks on
// it, and each gap between two ticks is a stall. Keeps the longest gap with the thread's own
// CPU time in it (which other work on the machine does not lengthen) and the phase it fell
// in, and apart from it the most CPU time of any gap; `onGap`, when set, hears every gap of
// at least `reportedGapMs` as it ends. Main thread only; for benchmarks and the stall trace.
class MainThreadHeartbeat {
public:
    struct Stall {
        double ms = 0;
        double cpuMs = 0;
        std::string where;
    };

    MainThreadHeartbeat() {
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        longest_ = {};
        mostCpuMs_ = 0;
        gap_.start();
        cpuAtTick_ = threadCpuMicroseconds();
        ticker_.start();
    }
    // Names what the main thread does from now on; the gap up to here goes to the last phase.
    void phase(std::string name) {
        tick();
        phase_ = std::move(name);
    }
    void stop() {
        tick();
        ticker_.stop();
    }
    const Stall& longest() const { return longest_; }
    double mostCpuMs() const { return mostCpuMs_; }

    std::function<void(const Stall&)> onGap;
    double reportedGapMs = 0;

    // The calling thread's own CPU time: what it worked, whatever else ran on the machine.
    static qint64 threadCpuMicroseconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<qint64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    }

private:
    void tick() {
        const double gap = static_cast<double>(gap_.nsecsElapsed()) / 1e6;
        const qint64 cpu = threadCpuMicroseconds();
        const double cpuMs = static_cast<double>(cpu - cpuAtTick_) / 1000.0;
        if (gap > longest_.ms) longest_ = {gap, cpuMs, phase_};
        mostCpuMs_ = std::max(mostCpuMs_, cpuMs);
        gap_.restart();
        cpuAtTick_ = cpu;
        if (onGap && gap >= reportedGapMs) onGap({gap, cpuMs, phase_});
    }

    QTimer ticker_;
    QElapsedTimer gap_;
    qint64 cpuAtTick_ = 0;
    Stall longest_;
    double mostCpuMs_ = 0;
    std::string phase_;
};

}  // namespace tovra
