#pragma once
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

namespace tovra {

class NetworkAccess;

// One GET under the network rules: no redirects (a 3xx is no result), no cookies, no cache,
// status 200 only, the bytes counted as they arrive (Qt buffers no more than a small read
// buffer of them), and a deadline for the whole fetch that a server trickling bytes cannot
// push back. Main thread only.
struct BoundedFetch {
    enum class Overflow {
        fail,      // more than maxBytes (declared or received): no result at all
        truncate,  // more than maxBytes: the first maxBytes are the result
    };
    struct Request {
        QUrl url;
        qint64 maxBytes = 0;
        Overflow overflow = Overflow::fail;
        // The fetch gives up when this expires, however the bytes arrive; several fetches of
        // one step can share it.
        QDeadlineTimer deadline;
    };
    // What Qt may hold of a reply's body before it is read and counted.
    static constexpr qint64 readBufferBytes = 64 * 1024;
    // Why a fetch gave no body, for callers that react differently.
    enum class Failure { refused, transport, status, declaredTooLarge, tooLarge, timedOut, cancelled };
    struct Result {
        std::optional<QByteArray> body;
        std::optional<Failure> failure;
    };

    // Starts the request; the future finishes on the main thread. Cancelling the returned
    // future aborts the transfer. A host the access refuses makes no request.
    static QFuture<Result> get(NetworkAccess& access, const Request& request);
};

}  // namespace tovra
