#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "ui/onboarding/FeedbackTransport.h"

namespace tovra {

// What the feedback sheet shows and does, for one presentation: the form's fields, the send
// rule, the reply-address check, the submission and its outcome, the thank-you state and the
// attribution link. A new presentation builds a new model. Main thread only.
class FeedbackSheetModel : public QObject {
    Q_OBJECT
public:
    // The phases of one presentation. `failed` is editing with a failure message showing.
    enum class Phase { editing, failed, sending, sent };

    struct KindChoice {
        const char* rawValue;
        const char* label;
    };
    // Report kinds in picker order.
    static constexpr std::array<KindChoice, 3> kinds{{
        {"bug", "Something broke"},
        {"feature", "An idea"},
        {"general", "Something else"},
    }};

    // Fixed texts of the sheet.
    static constexpr const char* headerText = "TOVRA / FEEDBACK";
    static constexpr const char* closeTitle = "Close";
    static constexpr const char* formTitle = "What’s in the way?";
    static constexpr const char* kindPickerLabel = "Report type";
    static constexpr const char* messageAccessibilityLabel = "Feedback message";
    static constexpr const char* emailPlaceholder = "Email for a reply (optional)";
    static constexpr const char* ratingPickerLabel = "How painful? (optional)";
    static constexpr const char* privacyNote =
        "1 mild · 5 blocking. Only your report, optional email, rating, app version and screen name are "
        "sent. Your clipboard is never attached.";
    static constexpr const char* sendTitle = "Send report";
    static constexpr const char* sendingTitle = "Sending…";
    static constexpr const char* thanksSymbol = "checkmark.circle.fill";
    static constexpr const char* thanksTitle = "It’s with them.";
    static constexpr const char* thanksDetail = "Thanks for helping make Tovra better.";
    static constexpr const char* doneTitle = "Done";
    static constexpr const char* invalidEmailMessage = "Enter a valid email, or leave it empty.";
    static constexpr const char* inTransitMessage =
        "Couldn’t confirm delivery. Check your connection before retrying; your message is still here.";

    // `supportEmail` is named by the not-confirmed message; `appVersion` travels in the report
    // (empty: the fallback version).
    FeedbackSheetModel(FeedbackTransport& transport, QString supportEmail, QString appVersion,
                       QObject* parent = nullptr);

    // Rating choices in picker order: "—" for none, then "1" to "5".
    static QStringList ratingLabels();
    // "Your report could not be confirmed. Please try again or contact <address>."
    QString notConfirmedMessage() const;

    // The sheet has appeared: runs the project lookup once.
    void start();

    const QString& kind() const { return kind_; }
    const QString& message() const { return message_; }
    const QString& email() const { return email_; }
    int rating() const { return rating_; }
    bool sending() const { return sending_; }
    bool sent() const { return sent_; }
    const std::optional<QString>& error() const { return error_; }
    bool showAttribution() const { return showAttribution_; }
    Phase phase() const;

    // Only the three report kinds and ratings 0 to 5 are taken; editing never clears `error`.
    void setKind(const QString& rawValue);
    void setMessage(const QString& text);
    void setEmail(const QString& text);
    void setRating(int rating);

    // Not sending, at least 2 characters once trimmed, at most 4,000 as typed.
    bool sendEnabled() const;
    QString sendButtonTitle() const { return sending_ ? sendingTitle : sendTitle; }
    // Neither "Close" nor the platform's keys close the sheet while a report is being sent.
    bool canDismiss() const { return !sending_; }
    // Asks to close the sheet: emits dismissRequested() unless a report is being sent.
    bool requestDismiss();

    // The attribution link: the service's host (the base without "https://") and its address.
    QString attributionText() const;
    QString attributionUrl() const { return transport_.base(); }

    // Checks the reply address, then sends the report; returns at once while one is being sent.
    void submit();

signals:
    void changed();
    void dismissRequested();

private:
    void apply(FeedbackOutcome outcome);

    FeedbackTransport& transport_;
    QString supportEmail_;
    QString appVersion_;

    QString kind_ = QStringLiteral("bug");
    QString message_;
    QString email_;
    int rating_ = 0;
    bool sending_ = false;
    bool sent_ = false;
    std::optional<QString> error_;
    bool showAttribution_ = false;
};

}  // namespace tovra
