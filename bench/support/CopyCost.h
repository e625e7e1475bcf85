#pragma once
// What a copy costs the whole program while a surface is open: texts copied from another
// application, each to its clip stored, and the reads the surface started for them counted
// until they have ended.
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <string>

#include "bench/support/BenchController.h"
#include "bench/support/UiBench.h"
#include "paste/PasteAction.h"

namespace tovra::bench {

// The reads a surface started, counted while they run, so that a figure is taken once every
// read its action started has ended. Main thread only.
class RunningReads {
public:
    template <typename T>
    QFuture<T> track(QFuture<T> read) {
        ++running_;
        ++started_;
        // Watched, not continued: the surface attaches the one continuation a future runs.
        auto* watcher = new QFutureWatcher<T>(&owner_);
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher] {
            --running_;
            watcher->deleteLater();
        });
        watcher->setFuture(read);
        return read;
    }

    int running() const { return running_; }
    int started() const { return started_; }

private:
    QObject owner_;
    int running_ = 0;
    int started_ = 0;
};

// Copies `count` texts ("copied <tag> <i>") from another application, each to its clip stored
// (its toast: the seeded vault's pinned clips fill the newest clips), then waits until
// `settled` holds (what the surface does for them has ended); the program's CPU time for all
// of it in ms.
inline double copiesCpuMs(BenchController& program, const std::string& tag, int count,
                          const std::function<bool()>& settled) {
    const double before = processCpuMs();
    for (int i = 0; i < count; ++i) {
        const std::string text = "copied " + tag + " " + std::to_string(i);
        const int saved = program.toasts.saved;
        program.pasteboard.copyFromOtherApplication(
            {{{std::string(PasteAction::plainTextType), Bytes(text.begin(), text.end())}}});
        // Woken by events only (the capture's poll, the store's answer): a timer polling the
        // condition would run the event loop a thousand times a second, and what the open
        // surfaces' event filters do on each of those wakes is the bench's, not the copy's.
        const bool stored = spinUntil([&] { return program.toasts.saved > saved; }, 60000, true);
        if (!stored) std::fprintf(stderr, "bench: \"%s\" was not stored\n", text.c_str());
    }
    if (!spinUntil(settled)) std::fprintf(stderr, "bench: the copies of \"%s\" never settled\n", tag.c_str());
    return processCpuMs() - before;
}

}  // namespace tovra::bench
