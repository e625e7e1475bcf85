#include "ui/clip/NetworkAccess.h"

#include "ui/clip/HostPolicy.h"
#include "ui/clip/NetworkReplies.h"

namespace tovra {

NetworkAccess::NetworkAccess() : manager_(std::make_unique<QNetworkAccessManager>()) {
    manager_->setCookieJar(new NoCookieJar);  // the manager takes ownership
    manager_->setCache(nullptr);
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager_->setStrictTransportSecurityEnabled(false);
}

NetworkAccess::~NetworkAccess() = default;

bool NetworkAccess::permitsHost(const QString& host) const { return HostPolicy::allowsHost(host); }

}  // namespace tovra
