/*
 * Runs a real FeedbackClient over TLS against a server on the loopback address and checks both
 * ends: the outcome given to the completion and the requests the server recorded. A test tells
 * server_ how to respond, builds a client for that server's origin, then sends or looks up. The
 * helpers send and lookup make the asynchronous calls blocking by running the event loop until the
 * completion arrives. A client is tied to the port of the server it was built for, so a test that
 * replaces server_ needs a new client as well.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

#include "crypto/CryptoLibraryTuning.h"
#include "tests/support/qt/WaitUntil.h"
#include "tests/ui_onboarding/FeedbackClientTestFactory.h"
#include "tests/ui_onboarding/LoopbackHttpsServer.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpsServer;

// The lookup test compares this text unchanged within the request path, so it must hold only
// characters that a URL path carries unescaped.
const QString kKey = QStringLiteral("pk_tst0123456789abcdef0123456789abcdef0123");

class FeedbackClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // As the program does: a test ends its transfer just before the process exits, while
        // the network thread that ran it may still be ending.
        tuneCryptoLibrary();
        trusted_ = new test::TlsIdentity(test::makeLoopbackIdentity());
        // Made the same way as trusted_; what sets it apart is that client() does not list its
        // certificate as an authority.
        stranger_ = new test::TlsIdentity(test::makeLoopbackIdentity());
    }
    static void TearDownTestSuite() {
        delete trusted_;
        delete stranger_;
    }

    // A new server for each test starts with no recorded requests and a port of its own, so the
    // request counts below need no resetting.
    void SetUp() override { server_ = std::make_unique<LoopbackHttpsServer>(*trusted_); }

    // The timeout applies to lookups and submissions alike. Its default of 10 s is shorter than
    // the 15 s that the helpers wait, so a client that times out still reports a result before the
    // helper gives up.
    std::unique_ptr<FeedbackClient> client(std::chrono::milliseconds timeout = 10s) const {
        return FeedbackClientTestFactory::make(server_->origin(), kKey, {trusted_->certificate}, timeout);
    }

    // Leaves the email, rating and version at their defaults; tests that need them set them on the
    // copy they get.
    static FeedbackReport report() {
        FeedbackReport r;
        r.kind = "bug";
        r.message = "It broke";
        return r;
    }

    // The completion writes to a local by reference, so this must not return before it has run. An
    // empty return means that nothing arrived within 15 s, and it also differs from whatever
    // outcome the caller expects.
    std::optional<FeedbackOutcome> send(FeedbackClient& c, const FeedbackReport& r) {
        QObject context;
        std::optional<FeedbackOutcome> outcome;
        c.submit(r, &context, [&](FeedbackOutcome o) { outcome = o; });
        EXPECT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 15s));
        return outcome;
    }

    // The lookup's result; the outer optional is empty when no completion arrived at all.
    std::optional<std::optional<bool>> lookup(FeedbackClient& c) {
        QObject context;
        std::optional<std::optional<bool>> result;
        // Assigning an empty r still fills the outer optional, with an empty inner one. A failed
        // lookup therefore ends the wait, while a missing completion does not.
        c.lookupProject(&context, [&](std::optional<bool> r) { result = r; });
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 15s));
        return result;
    }

    // A body that does not parse fails the test here and yields an empty object, so the caller's
    // member checks fail too.
    static QJsonObject bodyOf(const test::RecordedRequest& request) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << request.body.toStdString();
        return document.object();
    }

    static test::TlsIdentity* trusted_;
    static test::TlsIdentity* stranger_;
    std::unique_ptr<LoopbackHttpsServer> server_;
};

test::TlsIdentity* FeedbackClientTest::trusted_ = nullptr;
test::TlsIdentity* FeedbackClientTest::stranger_ = nullptr;

// The member count together with a check of each name proves that nothing else is sent. An email
// or rating that was not set must be left out, not sent as null.
TEST_F(FeedbackClientTest, SubmissionSendsSevenMembersWithoutOptionals) {
    server_->answerWith(201);
    auto c = client();
    FeedbackReport r = report();
    EXPECT_EQ(send(*c, r), FeedbackOutcome::delivered);

    // Stops the test when nothing was recorded, since front() on an empty list is undefined.
    ASSERT_EQ(server_->requests().size(), 1);
    const auto& request = server_->requests().front();
    EXPECT_EQ(request.requestLine, "POST /api/v1/feedback HTTP/1.1");
    // The server stores header names in lower case, so lookups here must use lower case too.
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_FALSE(request.headers.contains("cookie"));
    // JSON escapes a line break inside a string, so a raw one could come only from indented
    // output.
    EXPECT_FALSE(request.body.contains('\n')) << "compact JSON";

    const QJsonObject body = bodyOf(request);
    EXPECT_EQ(body.size(), 7);
    EXPECT_EQ(body.value("publicKey").toString(), kKey);
    EXPECT_EQ(body.value("type").toString(), "bug");
    EXPECT_EQ(body.value("message").toString(), "It broke");
    EXPECT_EQ(body.value("platform").toString(), "web");
    EXPECT_EQ(body.value("screen").toString(), "Linux Settings");
    EXPECT_EQ(body.value("appVersion").toString(), "2.0.0");
    EXPECT_EQ(body.value("metadata").toObject(), (QJsonObject{{"os", "Linux"}, {"surface", "native"}}));
    for (auto it = body.begin(); it != body.end(); ++it) EXPECT_FALSE(it.value().isNull()) << it.key().toStdString();
}

TEST_F(FeedbackClientTest, SubmissionCarriesEmailAndRatingAsNumber) {
    server_->answerWith(201);
    auto c = client();
    FeedbackReport r = report();
    r.kind = "feature";
    r.reporterEmail = "me@example.org";
    r.rating = 3;
    r.appVersion = "0.1.0";
    EXPECT_EQ(send(*c, r), FeedbackOutcome::delivered);
    ASSERT_EQ(server_->requests().size(), 1);
    const QJsonObject body = bodyOf(server_->requests().front());
    // The seven members of a minimal report plus reporterEmail and rating.
    EXPECT_EQ(body.size(), 9);
    EXPECT_EQ(body.value("type").toString(), "feature");
    EXPECT_EQ(body.value("reporterEmail").toString(), "me@example.org");
    EXPECT_TRUE(body.value("rating").isDouble());
    EXPECT_EQ(body.value("rating").toInt(), 3);
    EXPECT_EQ(body.value("appVersion").toString(), "0.1.0");
    // toInt() would also accept 3.0, so the raw bytes are checked for the plain integer form.
    EXPECT_TRUE(server_->requests().front().body.contains("\"rating\":3"));
}

TEST_F(FeedbackClientTest, OnlyCreatedCountsAsDelivered) {
    struct Row {
        int status;
        QList<QByteArray> headers;
        FeedbackOutcome expected;
    };
    const std::vector<Row> table{
        {201, {}, FeedbackOutcome::delivered},
        {200, {}, FeedbackOutcome::notConfirmed},
        {204, {}, FeedbackOutcome::notConfirmed},
        {302, {"Location: /api/v1/feedback"}, FeedbackOutcome::notConfirmed},
        {404, {}, FeedbackOutcome::notConfirmed},
        {500, {}, FeedbackOutcome::notConfirmed},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.status);
        // A new server for each row makes the request count below belong to that row alone.
        server_ = std::make_unique<LoopbackHttpsServer>(*trusted_);
        auto c = client();
        // The body claims success in each row, so the status must decide. For 204 the server
        // leaves the body out.
        server_->answerWith(row.status, "{\"ok\":true}", row.headers);
        EXPECT_EQ(send(*c, report()), row.expected);
        // A redirect is an answer, never followed.
        EXPECT_EQ(server_->requests().size(), 1);
    }
}

// The answer's body is never read: a 201 with a large body is delivered, whatever follows.
TEST_F(FeedbackClientTest, CreatedWithALargeBodyIsDelivered) {
    // 3 * 1024 * 1024 is 3,145,728 bytes, far above the 70 KiB of padding that makes a lookup give
    // up.
    server_->answerWith(201, QByteArray(3 * 1024 * 1024, 'x'));
    EXPECT_EQ(send(*client(), report()), FeedbackOutcome::delivered);
    EXPECT_EQ(server_->requests().size(), 1);
}

TEST_F(FeedbackClientTest, NoAnswerFailsInTransit) {
    // A connection closed before any answer: one send is one report, never a second request.
    server_->closeWithoutAnswer();
    // The temporary client lives until the end of this statement, which is after send has received
    // the outcome.
    EXPECT_EQ(send(*client(), report()), FeedbackOutcome::failedInTransit);
    QTest::qWait(300);  // a resend would arrive by now
    EXPECT_EQ(server_->requests().size(), 1);

    server_ = std::make_unique<LoopbackHttpsServer>(*trusted_);
    server_->stayQuiet();
    // The server keeps the connection open, so the client's own 300 ms limit is what ends this
    // transfer.
    EXPECT_EQ(send(*client(300ms), report()), FeedbackOutcome::failedInTransit);
    EXPECT_EQ(server_->requests().size(), 1);
}

// The TLS handshake fails before any HTTP bytes are exchanged, so the server records nothing.
// Submission and lookup are both tried, as each has its own way to report the failure.
TEST_F(FeedbackClientTest, UntrustedCertificateFailsBeforeAnyRequest) {
    server_ = std::make_unique<LoopbackHttpsServer>(*stranger_);
    server_->answerWith(201);
    auto c = client();
    EXPECT_EQ(send(*c, report()), FeedbackOutcome::failedInTransit);
    const auto result = lookup(*c);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(server_->requests().isEmpty());
}

TEST_F(FeedbackClientTest, UnencodableReportIsNeverSent) {
    // With 201 ready, a report that was sent in some altered form would come back as delivered and
    // fail the test.
    server_->answerWith(201);
    FeedbackReport r = report();
    // A surrogate without its partner has no UTF-8 encoding, so the text cannot be put into JSON
    // unchanged.
    r.message = QString(QChar(0xD800)) + "x";  // a lone surrogate
    EXPECT_EQ(send(*client(), r), FeedbackOutcome::failedInTransit);
    EXPECT_TRUE(server_->requests().isEmpty());
}

TEST_F(FeedbackClientTest, CookiesAreNeitherKeptNorSent) {
    // Path=/ makes the cookie apply to the second lookup, so a client that kept it would send it
    // there.
    server_->answerWith(200, "{\"showAttribution\":true}", {"Set-Cookie: session=abc; Path=/"});
    // Both lookups must go through the same client, otherwise a cookie kept from the first answer
    // could not show up in the second request.
    auto c = client();
    lookup(*c);
    lookup(*c);
    ASSERT_EQ(server_->requests().size(), 2);
    EXPECT_FALSE(server_->requests().at(1).headers.contains("cookie"));
}

TEST_F(FeedbackClientTest, LookupRequest) {
    server_->answerWith(200, "{\"showAttribution\":true}");
    auto c = client();
    EXPECT_EQ(lookup(*c), std::optional<bool>(true));
    ASSERT_EQ(server_->requests().size(), 1);
    const auto& request = server_->requests().front();
    EXPECT_EQ(request.requestLine, "GET /api/v1/project/" + kKey.toUtf8() + " HTTP/1.1");
    EXPECT_FALSE(request.headers.contains("content-type"));
    EXPECT_FALSE(request.headers.contains("cookie"));
    EXPECT_TRUE(request.body.isEmpty());
}

// Within an object answered with 200, a missing or non-boolean member counts as false. A different
// status, a body that is not an object or one that is too large gives no result at all. The last
// row is valid JSON, but its padding alone is 70 * 1024 = 71,680 bytes.
TEST_F(FeedbackClientTest, LookupReadsOnlyABooleanFromAnObjectAnsweredWith200) {
    struct Row {
        int status;
        QByteArray body;
        std::optional<bool> expected;
    };
    const std::vector<Row> table{
        {200, "{\"showAttribution\":true}", true},
        {200, "{\"showAttribution\":false}", false},
        {200, "{\"showAttribution\":\"true\"}", false},
        {200, "{\"showAttribution\":1}", false},
        {200, "{\"showAttribution\":null}", false},
        {200, "{}", false},
        {200, "[true]", std::nullopt},
        {200, "true", std::nullopt},
        {200, "not json", std::nullopt},
        {200, "", std::nullopt},
        {201, "{\"showAttribution\":true}", std::nullopt},
        {302, "{\"showAttribution\":true}", std::nullopt},
        {404, "{\"showAttribution\":true}", std::nullopt},
        {500, "{\"showAttribution\":true}", std::nullopt},
        {200, "{\"showAttribution\":true,\"pad\":\"" + QByteArray(70 * 1024, 'x') + "\"}", std::nullopt},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.status);
        // Cut to 40 bytes so that the padded row does not flood the failure output.
        SCOPED_TRACE(row.body.left(40).toStdString());
        server_ = std::make_unique<LoopbackHttpsServer>(*trusted_);
        // The 302 row needs a Location, or there would be nothing to follow and the request count
        // would prove nothing.
        server_->answerWith(row.status, row.body, row.status == 302 ? QList<QByteArray>{"Location: /x"} : QList<QByteArray>{});
        auto c = client();
        const auto result = lookup(*c);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, row.expected);
        EXPECT_EQ(server_->requests().size(), 1);
    }
}

TEST_F(FeedbackClientTest, LookupWithoutAnswerGivesNoResult) {
    server_->stayQuiet();
    auto c = client(300ms);
    const auto quiet = lookup(*c);
    ASSERT_TRUE(quiet.has_value());
    EXPECT_EQ(*quiet, std::nullopt);

    server_ = std::make_unique<LoopbackHttpsServer>(*trusted_);
    server_->closeWithoutAnswer();
    // The new server has another port, so the earlier client cannot reach it.
    c = client();
    const auto closed = lookup(*c);
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(*closed, std::nullopt);
}

// Destroying the context while the request is under way must end the transfer and drop the
// completion.
TEST_F(FeedbackClientTest, LookupIsCancelledWithItsContext) {
    server_->stayQuiet();
    auto c = client();
    bool called = false;
    auto context = std::make_unique<QObject>();
    c->lookupProject(context.get(), [&](std::optional<bool>) { called = true; });
    // Waits until the request has reached the server, so that the cancellation hits a running
    // lookup and not one still connecting.
    ASSERT_TRUE(test::waitUntil([&] { return server_->requests().size() == 1; }, 15s));
    context.reset();
    // The client drops the connection rather than waiting out its 10 seconds.
    EXPECT_TRUE(test::waitUntil([&] { return server_->connectionsClosed() == 1; }, 5s));
    EXPECT_FALSE(called);
}

TEST_F(FeedbackClientTest, UnconfiguredClientSendsNothing) {
    auto c = FeedbackClientTestFactory::make("", "", {trusted_->certificate});
    EXPECT_FALSE(c->available());
    // The completion must run even though there is nowhere to send to; otherwise the wait inside
    // send would fail.
    EXPECT_EQ(send(*c, report()), FeedbackOutcome::failedInTransit);
    EXPECT_TRUE(server_->requests().isEmpty());
}

}  // namespace
}  // namespace tovra
