#include <gtest/gtest.h>

#include <QSignalSpy>
#include <deque>

#include "tests/support/qt/WaitUntil.h"
#include "ui/onboarding/FeedbackSheetModel.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

// Records what the sheet sends and holds each completion until the test releases it.
class HeldTransport : public FeedbackTransport {
public:
    bool available() const override { return true; }
    QString base() const override { return "https://feedback.example.org"; }

    // The context is ignored here and in submit, so a stored completion is not cancelled with it.
    // Run one only while the model that passed it still exists.
    void lookupProject(QObject*, std::function<void(std::optional<bool>)> done) override {
        ++lookups;
        // A later lookup replaces the completion of an earlier one.
        lookupDone = std::move(done);
    }
    void submit(const FeedbackReport& report, QObject*, std::function<void(FeedbackOutcome)> done) override {
        sent.push_back(report);
        pending.push_back(std::move(done));
    }
    // Completes the oldest send first and needs at least one pending, since front() on an empty
    // deque is undefined. The completion leaves the queue before it runs, so a submit made from
    // within it would find the queue in order.
    void finish(FeedbackOutcome outcome) {
        auto done = std::move(pending.front());
        pending.pop_front();
        done(outcome);
    }

    int lookups = 0;
    // Not cleared after use, so a test can call it several times to play different lookup results.
    std::function<void(std::optional<bool>)> lookupDone;
    std::vector<FeedbackReport> sent;
    std::deque<std::function<void(FeedbackOutcome)>> pending;
};

class FeedbackSheetModelTest : public ::testing::Test {
protected:
    // Declared before sheet, so that it is constructed before the model that receives it and
    // destroyed after it.
    HeldTransport transport;
    FeedbackSheetModel sheet{transport, "help@example.org", "0.1.0"};
};

TEST_F(FeedbackSheetModelTest, StartsEmpty) {
    EXPECT_EQ(sheet.kind(), "bug");
    EXPECT_TRUE(sheet.message().isEmpty());
    EXPECT_TRUE(sheet.email().isEmpty());
    EXPECT_EQ(sheet.rating(), 0);
    EXPECT_FALSE(sheet.sending());
    EXPECT_FALSE(sheet.sent());
    EXPECT_FALSE(sheet.error());
    EXPECT_FALSE(sheet.showAttribution());
    EXPECT_EQ(sheet.phase(), FeedbackSheetModel::Phase::editing);
    EXPECT_EQ(sheet.sendButtonTitle(), "Send report");
    EXPECT_FALSE(sheet.sendEnabled());
    // The position of a label is its rating: 0, the starting value, shows the dash and 5 shows
    // "5".
    EXPECT_EQ(FeedbackSheetModel::ratingLabels(), (QStringList{"—", "1", "2", "3", "4", "5"}));
}

// The lower bound is two visible characters after trimming, the upper bound 4,000 before trimming.
// For example, "  x  " is five characters long but trims to one, so it cannot be sent.
TEST_F(FeedbackSheetModelTest, SendRule) {
    struct Row {
        QString message;
        bool enabled;
    };
    const std::vector<Row> table{
        {"", false},
        {"   \n\t", false},
        {"  x  ", false},
        {"xy", true},
        {" \u00A0xy\u2028", true},
        {"e\u0301", false},              // one visible character
        {"e\u0301e\u0301", true},
        {QString(4000, 'a'), true},
        {QString(4001, 'a'), false},
        {QString(3999, 'a') + " ", true},  // the upper bound counts white space as typed
        {QString(3999, 'a') + "  ", false},
        {QString(2000, 'a') + QString("e\u0301").repeated(2000), true},  // 4,000 graphemes, 6,000 units
    };
    // One sheet goes through all rows, so the rule must be worked out again on each change, in
    // both directions.
    for (const Row& row : table) {
        sheet.setMessage(row.message);
        EXPECT_EQ(sheet.sendEnabled(), row.enabled) << row.message.left(20).toStdString() << " len " << row.message.size();
    }
}

// The message alone would allow sending; the address, which has no dot after the "@", is checked
// at submit. The failure is the model's own, so the transport must see nothing.
TEST_F(FeedbackSheetModelTest, InvalidReplyAddressStopsBeforeSending) {
    sheet.setMessage("It broke");
    sheet.setEmail("me@example");
    sheet.submit();
    EXPECT_EQ(sheet.error(), std::optional<QString>("Enter a valid email, or leave it empty."));
    EXPECT_EQ(sheet.phase(), FeedbackSheetModel::Phase::failed);
    EXPECT_FALSE(sheet.sending());
    EXPECT_TRUE(transport.sent.empty());

    // Editing keeps the message; the next send that passes the check clears it.
    sheet.setEmail("  me@example.org ");
    // Correcting the address is not enough to remove the error; it stays until submit checks
    // again.
    EXPECT_TRUE(sheet.error());
    sheet.submit();
    EXPECT_FALSE(sheet.error());
    EXPECT_TRUE(sheet.sending());
    ASSERT_EQ(transport.sent.size(), 1u);
    // The spaces around the typed address are removed before it is checked and sent.
    EXPECT_EQ(transport.sent[0].reporterEmail, "me@example.org");
}

TEST_F(FeedbackSheetModelTest, ReportCarriesTrimmedTexts) {
    sheet.setKind("feature");
    // An unknown kind leaves the previous one in place, as the out-of-range rating below does, so
    // the report still carries "feature" and 3.
    sheet.setKind("nonsense");  // ignored
    sheet.setRating(3);
    sheet.setRating(9);  // ignored
    sheet.setMessage("  Please add dark mode\n");
    // White space alone trims to nothing and counts as no address, so it does not raise the
    // invalid address error.
    sheet.setEmail("   ");
    sheet.submit();
    ASSERT_EQ(transport.sent.size(), 1u);
    const FeedbackReport& report = transport.sent[0];
    EXPECT_EQ(report.kind, "feature");
    EXPECT_EQ(report.message, "Please add dark mode");
    EXPECT_TRUE(report.reporterEmail.isEmpty());
    EXPECT_EQ(report.rating, 3);
    EXPECT_EQ(report.appVersion, "0.1.0");
}

TEST_F(FeedbackSheetModelTest, NothingDismissesOrResendsWhileSending) {
    sheet.setMessage("It broke");
    // Attached before submit, so that a dismissal signalled at any point of the send would be
    // counted.
    QSignalSpy dismissals(&sheet, &FeedbackSheetModel::dismissRequested);
    sheet.submit();
    EXPECT_EQ(sheet.phase(), FeedbackSheetModel::Phase::sending);
    EXPECT_EQ(sheet.sendButtonTitle(), "Sending…");
    EXPECT_FALSE(sheet.sendEnabled());
    EXPECT_FALSE(sheet.canDismiss());
    EXPECT_FALSE(sheet.requestDismiss());
    // A second submit during a send must be dropped, or the same report would go out twice.
    sheet.submit();
    EXPECT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(dismissals.count(), 0);

    // A failed send also ends the lock: the sheet can be dismissed as soon as the outcome is in.
    transport.finish(FeedbackOutcome::notConfirmed);
    EXPECT_TRUE(sheet.requestDismiss());
    EXPECT_EQ(dismissals.count(), 1);
}

TEST_F(FeedbackSheetModelTest, OutcomesAndTheirTexts) {
    struct Row {
        FeedbackOutcome outcome;
        FeedbackSheetModel::Phase phase;
        std::optional<QString> error;
        bool keepsTyping;
    };
    const std::vector<Row> table{
        {FeedbackOutcome::delivered, FeedbackSheetModel::Phase::sent, std::nullopt, false},
        {FeedbackOutcome::notConfirmed, FeedbackSheetModel::Phase::failed,
         "Your report could not be confirmed. Please try again or contact help@example.org.", true},
        {FeedbackOutcome::failedInTransit, FeedbackSheetModel::Phase::failed,
         "Couldn’t confirm delivery. Check your connection before retrying; your message is still here.", true},
    };
    for (const Row& row : table) {
        // Each row has its own transport and model, so nothing carries over from the previous
        // outcome.
        HeldTransport held;
        FeedbackSheetModel model(held, "help@example.org", "");
        model.setKind("general");
        model.setRating(2);
        model.setMessage("Two words");
        model.setEmail("me@example.org");
        model.submit();
        // The edit comes after the report was taken. A failure must keep this newer text, while
        // delivery clears the field even though the text was changed.
        model.setMessage("Two words, edited while sending");
        held.finish(row.outcome);
        EXPECT_EQ(model.phase(), row.phase);
        EXPECT_EQ(model.error(), row.error);
        EXPECT_FALSE(model.sending());
        // Kind and rating survive each outcome, including delivery, which empties only the two
        // text fields.
        EXPECT_EQ(model.kind(), "general");
        EXPECT_EQ(model.rating(), 2);
        if (row.keepsTyping) {
            EXPECT_EQ(model.message(), "Two words, edited while sending");
            EXPECT_EQ(model.email(), "me@example.org");
            // After a failure the user can send again at once, without touching the form.
            EXPECT_TRUE(model.sendEnabled());
        } else {
            EXPECT_TRUE(model.message().isEmpty());
            EXPECT_TRUE(model.email().isEmpty());
            EXPECT_TRUE(model.sent());
        }
    }
}

TEST_F(FeedbackSheetModelTest, AttributionFollowsTheLookup) {
    sheet.start();
    EXPECT_EQ(transport.lookups, 1);
    // The text shown is the transport's base without its scheme; the link keeps the full address.
    EXPECT_EQ(sheet.attributionText(), "feedback.example.org");
    EXPECT_EQ(sheet.attributionUrl(), "https://feedback.example.org");

    transport.lookupDone(std::nullopt);  // a failed lookup changes nothing
    EXPECT_FALSE(sheet.showAttribution());
    transport.lookupDone(true);
    EXPECT_TRUE(sheet.showAttribution());
    // A lookup without a result must not hide an attribution that is already showing.
    transport.lookupDone(std::nullopt);
    EXPECT_TRUE(sheet.showAttribution());

    // It stays under the thank-you view.
    sheet.setMessage("Works now");
    sheet.submit();
    transport.finish(FeedbackOutcome::delivered);
    EXPECT_TRUE(sheet.sent());
    EXPECT_TRUE(sheet.showAttribution());
}

}  // namespace
}  // namespace tovra
