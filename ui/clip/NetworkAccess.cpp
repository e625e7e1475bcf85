/*
 * Builds the separate network session that each fetch owns, and answers host questions with the
 * default policy.
 */
#include "ui/clip/NetworkAccess.h"

#include "ui/clip/HostPolicy.h"
#include "ui/clip/NetworkReplies.h"

namespace tovra {

NetworkAccess::NetworkAccess() = default;

NetworkAccess::~NetworkAccess() = default;

std::unique_ptr<QNetworkAccessManager> NetworkAccess::newSession() const {
    auto session = std::make_unique<QNetworkAccessManager>();
    session->setCookieJar(new NoCookieJar);  // the manager takes ownership
    session->setCache(nullptr);
    // A redirect arrives as an ordinary reply, so its target is not requested unless the caller
    // does so.
    session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    session->setStrictTransportSecurityEnabled(false);
    return session;
}

bool NetworkAccess::permitsHost(const QString& host) const { return HostPolicy::allowsHost(host); }

}  // namespace tovra
