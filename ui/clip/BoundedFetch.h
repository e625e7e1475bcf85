#pragma once
#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace tovra {

class NetworkAccess;

// One GET under the network rules: no redirects (a 3xx is no result), no cookies, no cache,
// status 200 only, a declared length above the cap refused before reading, the bytes
// counted as they arrive, and a time-out. Main thread only.
struct BoundedFetch {
    enum class Overflow {
        fail,      // more than maxBytes: no result at all
        truncate,  // more than maxBytes: the first maxBytes are the result
    };
    struct Request {
        QUrl url;
        qint64 maxBytes = 0;
        Overflow overflow = Overflow::fail;
        std::chrono::milliseconds timeout{0};
    };
    // Why a fetch gave no body, for callers that react differently.
    enum class Failure { refused, transport, status, declaredTooLarge, tooLarge, cancelled };
    struct Result {
        std::optional<QByteArray> body;
        std::optional<Failure> failure;
    };

    // Starts the request; the future finishes on the main thread. Cancelling the returned
    // future aborts the transfer. A host the access refuses makes no request.
    static QFuture<Result> get(NetworkAccess& access, const Request& request);
};

}  // namespace tovra
