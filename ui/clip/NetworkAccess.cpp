#include "ui/clip/NetworkAccess.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>

#include "ui/clip/HostPolicy.h"

namespace tovra {
namespace {

// Keeps nothing and sends nothing.
class NoCookies final : public QNetworkCookieJar {
public:
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

}  // namespace

NetworkAccess::NetworkAccess() : manager_(std::make_unique<QNetworkAccessManager>()) {
    manager_->setCookieJar(new NoCookies);  // the manager takes ownership
    manager_->setCache(nullptr);
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager_->setStrictTransportSecurityEnabled(false);
}

NetworkAccess::~NetworkAccess() = default;

bool NetworkAccess::permitsHost(const QString& host) const { return HostPolicy::allowsHost(host); }

}  // namespace tovra
