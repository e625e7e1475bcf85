/*
 * Fetches one URL and answers through a future. get() checks the host, builds the request and
 * gives a new session to a FetchRun, which nobody else owns and which lives until the fetch is
 * over. The reply's signals, the deadline timer and the future's cancellation all drive that
 * object on one thread, and each way out ends in finish(). Whichever comes first sets finished_,
 * and later ones find it set and do nothing.
 */
#include "ui/clip/BoundedFetch.h"

#include <QFutureWatcher>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

#include "controller/Async.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/NetworkReplies.h"

namespace tovra {
namespace {

// Follows one reply; finishes the promise exactly once and then lets the reply go, and its
// session with it.
class FetchRun final : public QObject {
public:
    FetchRun(std::unique_ptr<QNetworkAccessManager> session, QNetworkReply* reply, BoundedFetch::Request request,
             Completion<BoundedFetch::Result> done)
        : session_(std::move(session)), reply_(reply), request_(std::move(request)), done_(std::move(done)) {
        connect(reply_, &QNetworkReply::metaDataChanged, this, &FetchRun::checkHeaders);
        connect(reply_, &QNetworkReply::readyRead, this, &FetchRun::readMore);
        connect(reply_, &QNetworkReply::finished, this, &FetchRun::end);
        watcher_.setFuture(done_.future());
        connect(&watcher_, &QFutureWatcher<BoundedFetch::Result>::canceled, this,
                [this] { fail(BoundedFetch::Failure::cancelled); });
        deadline_.setSingleShot(true);
        deadline_.setTimerType(Qt::PreciseTimer);  // a coarse timer may end the fetch early
        connect(&deadline_, &QTimer::timeout, this, [this] { fail(BoundedFetch::Failure::timedOut); });
        if (!request_.deadline.isForever()) {
            // An expired deadline gives 0, so the timer fires from the event loop and not inside
            // this constructor. A default QDeadlineTimer counts as expired: a request that sets
            // none times out at once.
            deadline_.start(std::chrono::milliseconds(std::max<qint64>(0, request_.deadline.remainingTime())));
        }
    }

private:
    void checkHeaders() {
        if (finished_) return;
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status yet means the headers are not in; a later signal checks again.
        if (!status.isValid()) return;
        if (status.toInt() != 200) return fail(BoundedFetch::Failure::status);
        // A longer page is still read up to the cap when the caller takes its beginning.
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        // A reply without a Content-Length passes here and is held to the cap by the count in
        // readMore().
        if (request_.overflow == BoundedFetch::Overflow::fail && length.isValid() &&
            length.toLongLong() > request_.maxBytes) {
            return fail(BoundedFetch::Failure::declaredTooLarge);
        }
    }

    void readMore() {
        if (finished_) return;
        checkHeaders();
        if (finished_) return;
        // The watcher reports a cancel only through the event loop, so bytes may get here before
        // it does.
        if (done_.isCanceled()) return fail(BoundedFetch::Failure::cancelled);
        const QByteArray chunk = reply_->readAll();
        // With maxBytes 100 and 90 bytes held, room is 10. A chunk of 25 then fails the fetch, or
        // under truncate adds its first 10 bytes and ends it with exactly 100.
        const qint64 room = request_.maxBytes - body_.size();
        if (chunk.size() > room) {
            if (request_.overflow == BoundedFetch::Overflow::fail) return fail(BoundedFetch::Failure::tooLarge);
            body_.append(chunk.left(room));
            return succeed();
        }
        body_.append(chunk);
        // Exactly maxBytes is allowed in both modes. Truncate needs nothing more and stops here;
        // fail has to wait for the end, since one more byte would make the body too large.
        if (body_.size() == request_.maxBytes && request_.overflow == BoundedFetch::Overflow::truncate) succeed();
    }

    void end() {
        if (finished_) return;
        // Takes in the bytes still buffered. It also checks the status before the error below, so
        // a 404, which Qt reports as an error too, comes out as status and not as transport.
        readMore();
        if (finished_) return;
        if (reply_->error() != QNetworkReply::NoError) return fail(BoundedFetch::Failure::transport);
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || status.toInt() != 200) return fail(BoundedFetch::Failure::status);
        succeed();
    }

    void succeed() { finish({body_, std::nullopt}); }
    void fail(BoundedFetch::Failure why) { finish({std::nullopt, why}); }

    void finish(BoundedFetch::Result result) {
        if (finished_) return;
        finished_ = true;
        deadline_.stop();
        // Disconnected first, so nothing the reply emits while it is let go can call back in here.
        disconnect(reply_, nullptr, this, nullptr);
        letReplyGo(reply_);
        if (!done_.isCanceled()) done_.finish(std::move(result));
        else done_.finish({std::nullopt, BoundedFetch::Failure::cancelled});
        // This often runs inside a signal of the reply, the timer or the watcher, which go away
        // with this object, so it must not be deleted before that signal returns.
        deleteLater();
    }

    // The reply is the session's: deleting the session deletes it first, then closes the
    // connections.
    std::unique_ptr<QNetworkAccessManager> session_;
    QNetworkReply* reply_;
    BoundedFetch::Request request_;
    Completion<BoundedFetch::Result> done_;
    QFutureWatcher<BoundedFetch::Result> watcher_;
    QTimer deadline_;
    QByteArray body_;
    bool finished_ = false;
};

}  // namespace

QFuture<BoundedFetch::Result> BoundedFetch::get(NetworkAccess& access, const Request& request) {
    Completion<Result> done;
    if (!request.url.isValid() || !access.permitsHost(request.url.host(QUrl::FullyEncoded))) {
        done.finish({std::nullopt, Failure::refused});
        return done.future();
    }
    QNetworkRequest net(access.route(request.url));
    // A 3xx then arrives as an ordinary reply, and checkHeaders() turns it down.
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    net.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    net.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    net.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    net.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    net.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    std::unique_ptr<QNetworkAccessManager> session = access.newSession();
    QNetworkReply* reply = session->get(net);
    reply->setReadBufferSize(readBufferBytes);
    new FetchRun(std::move(session), reply, request, done);  // deletes itself when done
    return done.future();
}

}  // namespace tovra
