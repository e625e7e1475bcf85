#pragma once
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <cstdint>
#include <functional>
#include <utility>

namespace tovra {

// How an open surface follows the vault's changes with reloads of its list. A change reloads
// at once when no reload runs. While one runs it is left to finish and be shown, and one more
// follows it, however many changes came meanwhile. Stopping the running read for every change
// let a burst of copies during a long read keep its list from ever landing, and starting a
// read beside it per change ran a whole read per copy.
//
// Main thread only, like the controller whose changes it follows.
class FollowingReads {
public:
    // `reload` begins a reload of the list (and tells began() so); `context` owns this object.
    FollowingReads(QObject* context, std::function<void()> reload)
        : context_(context), reload_(std::move(reload)) {}
    FollowingReads(const FollowingReads&) = delete;
    FollowingReads& operator=(const FollowingReads&) = delete;

    // A reload began, whatever asked for it; `end` finishes (or is cancelled) once it is done.
    // It reads every change seen so far.
    void began(QFuture<void> end) {
        newest_ = std::move(end);
        ++begun_;
        queued_ = false;
    }

    // The vault's clips changed.
    void changed() {
        if (newest_.isFinished()) {
            reload_();
            return;
        }
        if (queued_) return;
        queued_ = true;
        // Watched, not continued: a future runs one continuation, and the reload's own
        // caller may have attached it. A cancelled reload finishes too.
        auto* watcher = new QFutureWatcher<void>(context_);
        QObject::connect(watcher, &QFutureWatcherBase::finished, context_, [this, watcher, awaited = begun_] {
            watcher->deleteLater();
            // A reload begun since read the changes, or the surface let them go.
            if (awaited != begun_ || !queued_) return;
            queued_ = false;
            reload_();
        });
        watcher->setFuture(newest_);
    }

    // The running reload is let go of, and the changes waiting for it with it: the surface
    // closed, or the vault locked or unlocked since it began. The next change reloads at once.
    void forget() {
        newest_ = QFuture<void>();  // finished
        ++begun_;
        queued_ = false;
    }

    // Whether a reload runs.
    bool running() const { return !newest_.isFinished(); }
    // Whether a reload waits for the running one to end.
    bool queued() const { return queued_; }

private:
    QObject* context_;
    std::function<void()> reload_;
    QFuture<void> newest_;
    std::uint64_t begun_ = 0;
    bool queued_ = false;
};

}  // namespace tovra
