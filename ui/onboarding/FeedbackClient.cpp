#include "ui/onboarding/FeedbackClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <memory>

#include <buildvalues/BuildValues.h>

#include "ui/chrome/ViewText.h"
#include "ui/clip/NetworkReplies.h"

namespace tovra {
namespace {

// A lookup answer is a tiny JSON object.
constexpr qint64 kLookupAnswerCap = 64 * 1024;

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

// A report's body that can be read once only. Qt's HTTP layer sends a request again when the
// connection closes before any answer; it must first rewind the body, which this refuses, so
// one send is one report at most: a report is never sent twice.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray body, QObject* parent) : QIODevice(parent), body_(std::move(body)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return body_.size() - position_ + QIODevice::bytesAvailable(); }
    qint64 size() const override { return body_.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min(maxSize, body_.size() - position_);
        std::memcpy(data, body_.constData() + position_, std::size_t(count));
        position_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray body_;
    qint64 position_ = 0;
};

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
    return FeedbackEndpoint{viewText(build::feedbackBase), viewText(build::feedbackProjectKey)};
}

FeedbackClient::FeedbackClient(QObject* parent) : FeedbackClient(FeedbackEndpoint::fromBuild(), Options{}, parent) {}

FeedbackClient::FeedbackClient(FeedbackEndpoint endpoint, Options options, QObject* parent)
    : QObject(parent), endpoint_(std::move(endpoint)), options_(std::move(options)) {
    network_.setCookieJar(new NoCookieJar(&network_));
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
    post.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
    post.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    post.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    auto* upload = new OneShotBody(*body, nullptr);
    QNetworkReply* reply = network_.post(post, upload);
    upload->setParent(reply);

    // The outcome is known from the status line; the answer's body is never read, so a large
    // one cannot turn a 201 into a failure.
    auto decided = std::make_shared<bool>(false);
    QPointer<QObject> guard(context);
    const auto deliver = [reply, guard, decided, done = std::move(done)] {
        if (*decided) return;
        *decided = true;
        const FeedbackOutcome outcome = classifySubmission(*reply);
        // The answer's body is not wanted: the reply goes (and is deleted once it has ended).
        QObject::disconnect(reply, nullptr, reply, nullptr);
        if (guard) QObject::disconnect(reply, nullptr, guard.data(), nullptr);
        letReplyGo(reply);
        if (guard) done(outcome);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, deliver]() mutable {
        if (httpStatus(*reply)) deliver();
    });
    QObject::connect(reply, &QNetworkReply::finished, context, deliver);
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
