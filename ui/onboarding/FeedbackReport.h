#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace tovra {

// How a report submission ended: only an HTTP 201 counts as delivered; any other answer is
// not confirmed; no answer at all (no connection, TLS failure, timeout, a body that cannot be
// encoded) failed in transit.
enum class FeedbackOutcome { delivered, notConfirmed, failedInTransit };

// One report as the sheet hands it over; the texts are already trimmed.
struct FeedbackReport {
    QString kind;           // "bug", "feature" or "general"
    QString message;
    QString reporterEmail;  // empty: no reply address
    int rating = 0;         // 0: no rating, else 1 to 5
    QString appVersion;     // empty: "2.0.0"
};

// The version a report names when the application has none of its own.
inline constexpr const char* kFallbackAppVersion = "2.0.0";

// The compact UTF-8 JSON body of a report: publicKey, type, message, platform "web", screen,
// appVersion and metadata {os, surface}, plus reporterEmail and rating when given. No member is
// ever null. Absent when the texts cannot be encoded (unpaired UTF-16 surrogates).
std::optional<QByteArray> encodeFeedbackBody(const FeedbackReport& report, const QString& publicKey);

}  // namespace tovra
