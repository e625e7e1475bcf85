#include "ui/onboarding/FeedbackReport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tovra {

std::optional<QByteArray> encodeFeedbackBody(const FeedbackReport& report, const QString& publicKey) {
    // The JSON writer would silently replace a lone surrogate; a report is sent as typed or not at all.
    for (const QString* text : {&report.kind, &report.message, &report.reporterEmail, &report.appVersion, &publicKey}) {
        if (!text->isValidUtf16()) return std::nullopt;
    }
    QJsonObject body;
    body.insert("publicKey", publicKey);
    body.insert("type", report.kind);
    body.insert("message", report.message);
    body.insert("platform", "web");
    body.insert("screen", "Linux Settings");
    body.insert("appVersion", report.appVersion.isEmpty() ? QString(kFallbackAppVersion) : report.appVersion);
    body.insert("metadata", QJsonObject{{"os", "Linux"}, {"surface", "native"}});
    if (!report.reporterEmail.isEmpty()) body.insert("reporterEmail", report.reporterEmail);
    if (report.rating >= 1) body.insert("rating", report.rating);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

}  // namespace tovra
