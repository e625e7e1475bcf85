#pragma once
#include <QNetworkCookie>
#include <QNetworkCookieJar>

class QNetworkReply;

namespace tovra {

// A cookie jar that neither keeps nor sends a cookie: every request of the program's own.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Lets go of a reply whose answer is no longer wanted, and deletes it once it has ended.
// It is stopped at once, unless its HTTP status is 400 or more: Qt then reports an error of its
// own when the answer ends, and a reply stopped before that error arrives makes Qt warn. Such a
// reply runs to its end with nothing kept, for at most `drainBytes` and `drainTime`, and is
// stopped past either. The caller has disconnected from it. Main thread only.
void letReplyGo(QNetworkReply* reply, qint64 drainBytes = 256 * 1024, int drainTime = 10'000);

}  // namespace tovra
