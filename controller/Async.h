#pragma once
// Small helpers for the controller's background work: run a job on a pool and hand its
// outcome to a main-thread continuation, without letting an exception cross a thread.
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tovra {

// The outcome of one job: its value, or the description of what it threw (and the thrown
// object itself, for a caller that words some errors its own way).
template <typename T>
struct Attempt {
    std::optional<T> value;
    std::string error;
    std::exception_ptr exception;
    bool succeeded() const { return value.has_value(); }
};

template <typename F>
using AttemptValue = std::conditional_t<std::is_void_v<std::invoke_result_t<F&>>, std::monostate,
                                        std::invoke_result_t<F&>>;

// Runs `f` here and now, turning what it throws into the error text a user may be shown.
template <typename F>
Attempt<AttemptValue<F>> attempt(F& f) {
    Attempt<AttemptValue<F>> out;
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            f();
            out.value.emplace();
        } else {
            out.value.emplace(f());
        }
    } catch (const std::exception& e) {
        out.error = e.what();
        out.exception = std::current_exception();
    } catch (...) {
        out.error = "An unknown error occurred.";
        out.exception = std::current_exception();
    }
    return out;
}

// Hands the finished `future` to `then` on `context`'s thread, once, from the event loop, unless
// `context` is gone by then. `then` takes the future itself, or its result: then it is not
// called when the future holds none (the job threw or was cancelled), and the result is taken
// from the future, not copied, so nobody may wait on that future any more (in Qt 6.4 taking a
// result resets the future's state). Call on `context`'s thread.
//
// Watched, not continued: Qt 6.4's then(context, ...) on a job that ends on another thread
// while the continuation is being attached now and then runs the continuation a second time,
// with its promise already handed on, and the program crashes in it.
template <typename T, typename Then>
void whenFinished(QFuture<T> future, QObject* context, Then then) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, then]() mutable {
        watcher->deleteLater();
        QFuture<T> finished = watcher->future();
        if constexpr (std::is_invocable_v<Then&, QFuture<T>>) {
            then(std::move(finished));
        } else if constexpr (std::is_void_v<T>) {
            if (!finished.isCanceled()) then();
        } else {
            if (finished.isCanceled() || finished.resultCount() == 0) return;
            then(finished.takeResult());
        }
    });
    watcher->setFuture(std::move(future));
}

// Runs `job` on `pool` and hands its result to `then` as whenFinished does.
template <typename Job, typename Then>
void runOnPool(QThreadPool& pool, QObject* context, Job job, Then then) {
    whenFinished(QtConcurrent::run(&pool, std::move(job)), context, std::move(then));
}

// Runs `work` on `pool`; `done` receives its Attempt on `context`'s thread, unless `context`
// is gone by then. Both callables must be copyable. Call on `context`'s thread.
//
// `done` always runs from the event loop, never inside the caller: a job that finishes before
// it is watched would otherwise be delivered synchronously, ahead of whatever the caller does
// next (a lock, say).
//
// The outcome is moved, never copied, on its way to `done`: a job's value may be a payload of
// many megabytes, and a copy here would be made on the context's (the main) thread. (Taking
// the result is safe here because the job's future is not a QPromise: in Qt 6.4 taking a
// result resets the future's state, and a QPromise destroyed after that runs its
// continuation a second time. Continuations on Completion futures take values instead.)
template <typename Work, typename Done>
void runInBackground(QThreadPool& pool, QObject* context, Work work, Done done) {
    using T = AttemptValue<Work>;
    runOnPool(pool, context, [work]() mutable { return attempt(work); },
              [done](Attempt<T> result) mutable { done(std::move(result)); });
}

// Waits for a std::future on `waitPool` (whose threads only ever block on such futures) and
// hands the outcome to `context`'s thread.
template <typename T, typename Done>
void awaitFuture(QThreadPool& waitPool, QObject* context, std::future<T> future, Done done) {
    auto shared = std::make_shared<std::future<T>>(std::move(future));
    runInBackground(waitPool, context, [shared]() { return shared->get(); }, std::move(done));
}

// A QPromise that can be captured by copyable callables; started on construction.
template <typename T>
class Completion {
public:
    Completion() : promise_(std::make_shared<QPromise<T>>()) { promise_->start(); }
    QFuture<T> future() const { return promise_->future(); }
    // Whether whoever holds the future cancelled it.
    bool isCanceled() const { return promise_->isCanceled(); }

    template <typename U = T, typename = std::enable_if_t<!std::is_void_v<U>>>
    void finish(U value) const {
        promise_->addResult(std::move(value));
        promise_->finish();
    }
    template <typename U = T, typename = std::enable_if_t<std::is_void_v<U>>>
    void finish() const {
        promise_->finish();
    }

private:
    std::shared_ptr<QPromise<T>> promise_;
};

// Cancels a future that is still under way and leaves a finished one alone: Qt 6.4's cancel
// walks the future's chain of continuations even when it has finished, and a continuation
// that already ran may have freed its part of that chain.
template <typename T>
void cancelIfRunning(QFuture<T>& future) {
    if (!future.isFinished()) future.cancel();
}

// A future that is already complete.
inline QFuture<void> completedFuture() {
    Completion<void> done;
    done.finish();
    return done.future();
}

}  // namespace tovra
