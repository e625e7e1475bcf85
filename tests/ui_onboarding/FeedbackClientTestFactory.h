#pragma once
// Points a FeedbackClient at a loopback server that only the given authorities vouch for.
#include <chrono>
#include <memory>

#include "ui/onboarding/FeedbackClient.h"

namespace tovra {

struct FeedbackClientTestFactory {
    static std::unique_ptr<FeedbackClient> make(QString base, QString projectKey, QList<QSslCertificate> trusted,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        FeedbackClient::Options options;
        options.lookupTimeout = timeout;
        options.submitTimeout = timeout;
        options.trustedAuthorities = std::move(trusted);
        return std::unique_ptr<FeedbackClient>(
            new FeedbackClient(FeedbackEndpoint{std::move(base), std::move(projectKey)}, std::move(options), nullptr));
    }
};

}  // namespace tovra
