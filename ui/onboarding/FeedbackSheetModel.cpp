/*
 * Keeps the form's state and carries one report from typing to outcome. The setters store a value
 * and emit changed() only when it differs, so views can re-read everything on that signal.
 * submit() checks the input, marks the model as sending and hands a report to the transport, whose
 * later completion runs apply(). phase() is derived from sent_, sending_ and error_ and is never
 * stored.
 */
#include "ui/onboarding/FeedbackSheetModel.h"

#include <algorithm>

#include "ui/onboarding/FeedbackText.h"

namespace tovra {
namespace {

constexpr qsizetype kMinimumMessage = 2;
constexpr qsizetype kMaximumMessage = 4000;

}  // namespace

FeedbackSheetModel::FeedbackSheetModel(FeedbackTransport& transport, QString supportEmail, QString appVersion,
                                       QObject* parent)
    : QObject(parent), transport_(transport), supportEmail_(std::move(supportEmail)), appVersion_(std::move(appVersion)) {}

QStringList FeedbackSheetModel::ratingLabels() {
    return {QStringLiteral("—"), "1", "2", "3", "4", "5"};
}

QString FeedbackSheetModel::notConfirmedMessage() const {
    return QStringLiteral("Your report could not be confirmed. Please try again or contact ") + supportEmail_ + '.';
}

void FeedbackSheetModel::start() {
    // No result, or a value equal to the current one, emits nothing; as the flag starts false, a
    // lookup that answers false leaves the sheet untouched.
    transport_.lookupProject(this, [this](std::optional<bool> show) {
        if (!show || *show == showAttribution_) return;
        showAttribution_ = *show;
        emit changed();
    });
}

FeedbackSheetModel::Phase FeedbackSheetModel::phase() const {
    if (sent_) return Phase::sent;
    if (sending_) return Phase::sending;
    return error_ ? Phase::failed : Phase::editing;
}

void FeedbackSheetModel::setKind(const QString& rawValue) {
    const bool known = std::any_of(kinds.begin(), kinds.end(),
                                   [&](const KindChoice& choice) { return rawValue == QLatin1String(choice.rawValue); });
    if (!known || rawValue == kind_) return;
    kind_ = rawValue;
    emit changed();
}

void FeedbackSheetModel::setMessage(const QString& text) {
    if (text == message_) return;
    message_ = text;
    emit changed();
}

void FeedbackSheetModel::setEmail(const QString& text) {
    if (text == email_) return;
    email_ = text;
    emit changed();
}

void FeedbackSheetModel::setRating(int rating) {
    if (rating < 0 || rating > 5 || rating == rating_) return;
    rating_ = rating;
    emit changed();
}

// The lower limit counts trimmed text and the upper one the raw text: " a " trims to one character
// and is refused, and 3,999 letters plus two spaces count as 4,001 and are refused too.
bool FeedbackSheetModel::sendEnabled() const {
    if (sending_) return false;
    if (graphemeCount(trimmedWhitespaceAndNewlines(message_)) < kMinimumMessage) return false;
    return graphemeCount(message_) <= kMaximumMessage;
}

bool FeedbackSheetModel::requestDismiss() {
    if (!canDismiss()) return false;
    emit dismissRequested();
    return true;
}

QString FeedbackSheetModel::attributionText() const {
    QString host = transport_.base();
    if (host.startsWith(QLatin1String("https://"))) host.remove(0, 8);
    return host;
}

void FeedbackSheetModel::submit() {
    // sendEnabled() does not look at sent_, so a finished presentation has to be stopped here.
    if (sending_ || sent_ || !sendEnabled()) return;
    const QString address = trimmedWhitespaceAndNewlines(email_);
    if (!address.isEmpty() && !isValidReplyAddress(address)) {
        error_ = QString::fromUtf8(invalidEmailMessage);
        emit changed();
        return;
    }
    // Set before the signal and the transport call, so listeners already see the sending phase and
    // a nested submit() returns.
    sending_ = true;
    error_.reset();
    emit changed();

    FeedbackReport report;
    report.kind = kind_;
    report.message = trimmedWhitespaceAndNewlines(message_);
    report.reporterEmail = address;
    report.rating = rating_;
    report.appVersion = appVersion_;
    transport_.submit(report, this, [this](FeedbackOutcome outcome) { apply(outcome); });
}

// Failures keep message_ and email_ for a retry. The outcome is stored before sending_ drops, and
// one changed() announces both.
void FeedbackSheetModel::apply(FeedbackOutcome outcome) {
    switch (outcome) {
    case FeedbackOutcome::delivered:
        sent_ = true;
        message_.clear();
        email_.clear();
        break;
    case FeedbackOutcome::notConfirmed: error_ = notConfirmedMessage(); break;
    case FeedbackOutcome::failedInTransit: error_ = QString::fromUtf8(inTransitMessage); break;
    }
    sending_ = false;
    emit changed();
}

}  // namespace tovra
