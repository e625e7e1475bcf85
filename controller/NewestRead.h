#pragma once
#include <QFuture>
#include <QUuid>

#include <utility>

#include "controller/Async.h"

namespace tovra {

// A surface's newest reload of a list: its token and the read it waits for. Every reload
// begins with a new token, so what earlier ones answer is dropped when it comes, and cancels
// the read of the reload it replaces, which stops that read on its reader: a fast typist
// starts a full read per key, and only the last one is wanted.
//
// A cancelled read's continuation (QFuture::then) never runs, so a reload that hands out a
// future of its own also ends it on cancellation (whenEnded).
//
// Main thread only, like the controller whose futures it holds (they finish on that thread,
// so a read is never cancelled on its way to finishing).
template <typename T>
class NewestRead {
public:
    // A new reload: earlier tokens stop being current, and the read they wait for is cancelled
    // unless the new reload `sharesRead` (waits for that same read).
    QUuid begin(bool sharesRead = false) {
        if (!sharesRead) cancelIfRunning(read_);
        token_ = QUuid::createUuid();
        return token_;
    }
    // The read the newest reload waits for.
    const QFuture<T>& wait(QFuture<T> read) {
        read_ = std::move(read);
        return read_;
    }
    // No answer on its way may land any more, and the read stops (a lock, a close).
    void drop() { begin(); }
    // The same, and the read's answer is let go of too (the future holds it).
    void forget() {
        begin();
        read_ = {};
    }

    bool isCurrent(const QUuid& token) const { return token == token_; }
    const QUuid& token() const { return token_; }
    const QFuture<T>& read() const { return read_; }

private:
    QUuid token_ = QUuid::createUuid();
    QFuture<T> read_;
};

// Runs `answered` with a read's value on `context`'s thread, or `ended` when the read was
// cancelled instead (then `answered` never runs).
template <typename T, typename Answered, typename Ended>
void whenEnded(const QFuture<T>& read, QObject* context, Answered answered, Ended ended) {
    QFuture<T>(read).then(context, std::move(answered)).onCanceled(context, std::move(ended));
}

}  // namespace tovra
