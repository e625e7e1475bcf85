#pragma once
#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <chrono>
#include <optional>

#include "ui/onboarding/FeedbackTransport.h"

class QNetworkReply;
class QNetworkRequest;

namespace tovra {

// Where the feedback service lives: its https origin and the project key.
struct FeedbackEndpoint {
    QString base;
    QString projectKey;

    // The values this build was configured with (both empty when feedback is off).
    static FeedbackEndpoint fromBuild();
    bool available() const { return !base.isEmpty() && !projectKey.isEmpty(); }
    QString lookupUrl() const { return base + "/api/v1/project/" + projectKey; }
    QString submitUrl() const { return base + "/api/v1/feedback"; }
};

// The feedback service over HTTPS. Every request refuses redirects (a 3xx is an answer like any
// other), sends and keeps no cookies and bypasses every cache; answers are read only up to a
// size cap. Main thread only.
class FeedbackClient : public QObject, public FeedbackTransport {
    Q_OBJECT
public:
    // The build's endpoint, trusting the system's certificate authorities.
    explicit FeedbackClient(QObject* parent = nullptr);
    ~FeedbackClient() override;

    bool available() const override { return endpoint_.available(); }
    QString base() const override { return endpoint_.base; }

    void lookupProject(QObject* context, std::function<void(std::optional<bool>)> done) override;
    void submit(const FeedbackReport& report, QObject* context, std::function<void(FeedbackOutcome)> done) override;

    // How the answers are read; the defaults are the service's own limits.
    struct Options {
        std::chrono::milliseconds lookupTimeout{10'000};
        std::chrono::milliseconds submitTimeout{20'000};
        // Only these authorities are trusted when set; the system's otherwise.
        std::optional<QList<QSslCertificate>> trustedAuthorities;
    };

private:
    friend struct FeedbackClientTestFactory;  // tests point the client at a loopback server
    FeedbackClient(FeedbackEndpoint endpoint, Options options, QObject* parent);

    QNetworkRequest request(const QString& url, std::chrono::milliseconds timeout) const;

    FeedbackEndpoint endpoint_;
    Options options_;
    QNetworkAccessManager network_;
};

// The outcome of a finished submission reply (its answer body is never read).
FeedbackOutcome classifySubmission(const QNetworkReply& reply);
// The lookup's result from a finished reply and the answer body read so far.
std::optional<bool> readLookupAnswer(const QNetworkReply& reply, const QByteArray& body);

}  // namespace tovra
