#include "ui/onboarding/FeedbackClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>

#include <buildvalues/BuildValues.h>

namespace tovra {
namespace {

// A lookup answer is a tiny JSON object; a submission answer is never read, only drained.
constexpr qint64 kLookupAnswerCap = 64 * 1024;
constexpr qint64 kSubmitAnswerCap = 1024 * 1024;

// Neither sends nor keeps a cookie.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Connection-level failures (no connection, TLS, timeout, cancellation, proxy): no answer came.
bool failedInTransit(const QNetworkReply& reply) {
    const int code = reply.error();
    return code >= 1 && code <= 199;
}

std::optional<int> httpStatus(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return std::nullopt;
    return status.toInt();
}

// Reads (or drains) a reply as its bytes arrive and aborts it past `cap`.
void capAnswer(QNetworkReply* reply, qint64 cap, std::shared_ptr<QByteArray> keep) {
    auto seen = std::make_shared<qint64>(0);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, cap, keep, seen] {
        const QByteArray chunk = reply->readAll();
        *seen += chunk.size();
        if (*seen > cap) {
            if (keep) keep->clear();
            reply->abort();
            return;
        }
        if (keep) keep->append(chunk);
    });
}

}  // namespace

FeedbackEndpoint FeedbackEndpoint::fromBuild() {
    return FeedbackEndpoint{fromView(build::feedbackBase), fromView(build::feedbackProjectKey)};
}

FeedbackClient::FeedbackClient(QObject* parent) : FeedbackClient(FeedbackEndpoint::fromBuild(), Options{}, parent) {}

FeedbackClient::FeedbackClient(FeedbackEndpoint endpoint, Options options, QObject* parent)
    : QObject(parent), endpoint_(std::move(endpoint)), options_(std::move(options)) {
    network_.setCookieJar(new NoCookies(&network_));
    network_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    network_.setStrictTransportSecurityEnabled(false);
}

FeedbackClient::~FeedbackClient() = default;

QNetworkRequest FeedbackClient::request(const QString& url, std::chrono::milliseconds timeout) const {
    QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // An idle limit: a server that accepts and then stays silent fails after `timeout`.
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    if (options_.trustedAuthorities) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(*options_.trustedAuthorities);
        request.setSslConfiguration(tls);
    }
    return request;
}

void FeedbackClient::lookupProject(QObject* context, std::function<void(std::optional<bool>)> done) {
    if (!available() || !context) return;
    QNetworkReply* reply = network_.get(request(endpoint_.lookupUrl(), options_.lookupTimeout));
    auto body = std::make_shared<QByteArray>();
    capAnswer(reply, kLookupAnswerCap, body);

    // Going away cancels the lookup; the flag keeps the abort's own finished() from reporting.
    auto cancelled = std::make_shared<bool>(false);
    QObject::connect(context, &QObject::destroyed, reply, [reply, cancelled] {
        *cancelled = true;
        reply->abort();
    });
    QPointer<QObject> guard(context);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, body, cancelled, guard, done = std::move(done)] {
                         if (*cancelled || !guard) return;
                         done(readLookupAnswer(*reply, *body));
                     });
}

void FeedbackClient::submit(const FeedbackReport& report, QObject* context, std::function<void(FeedbackOutcome)> done) {
    if (!context) return;
    const std::optional<QByteArray> body =
        available() ? encodeFeedbackBody(report, endpoint_.projectKey) : std::nullopt;
    if (!body) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(FeedbackOutcome::failedInTransit); });
        return;
    }
    QNetworkRequest post = request(endpoint_.submitUrl(), options_.submitTimeout);
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = network_.post(post, *body);
    capAnswer(reply, kSubmitAnswerCap, nullptr);

    QPointer<QObject> guard(context);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, guard, done = std::move(done)] {
        if (guard) done(classifySubmission(*reply));
    });
}

FeedbackOutcome classifySubmission(const QNetworkReply& reply) {
    const std::optional<int> status = httpStatus(reply);
    if (failedInTransit(reply) || !status) return FeedbackOutcome::failedInTransit;
    return *status == 201 ? FeedbackOutcome::delivered : FeedbackOutcome::notConfirmed;
}

std::optional<bool> readLookupAnswer(const QNetworkReply& reply, const QByteArray& body) {
    if (failedInTransit(reply) || httpStatus(reply) != 200) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue flag = document.object().value(QStringLiteral("showAttribution"));
    return flag.isBool() ? flag.toBool() : false;
}

}  // namespace tovra
