/*
 * Checks the names and order of the secret kinds, the set of kinds that `refuseKinds` returns and
 * the detector's rule table against literal lists. The lists are written out by hand, so a
 * renamed, reordered or re-weighted entry fails here. Kind order and rule order are independent:
 * `awsAccessKey` leads the first and `privateKeyPEM` the second.
 */
#include <gtest/gtest.h>

#include "detect/SecretDetector.h"
#include "detect/SecretKind.h"

namespace tovra {
namespace {

TEST(SecretKind, RawValuesRoundTripInDeclarationOrder) {
    const char* expected[] = {"awsAccessKey", "githubToken",   "openAIKey",  "slackToken", "googleAPIKey", "jwt",
                              "privateKeyPEM", "creditCard", "ssn",        "otp",        "highEntropy"};
    // Stops the test on a size mismatch, since the loop below would index `expected` past its 11
    // entries.
    ASSERT_EQ(SecretKinds::allCases.size(), 11u);
    for (size_t i = 0; i < SecretKinds::allCases.size(); ++i) {
        EXPECT_EQ(rawValue(SecretKinds::allCases[i]), expected[i]);
        EXPECT_EQ(secretKindFromRawValue(expected[i]), SecretKinds::allCases[i]);
    }
    // Near misses must be refused: lookup ignores neither letter case nor a trailing space.
    for (const char* raw : {"AWSAccessKey", "jwt ", "", "openaiKey", "credit_card"}) {
        EXPECT_FALSE(secretKindFromRawValue(raw).has_value()) << raw;
    }
}

// `ssn`, `otp` and `highEntropy` are the kinds left out.
TEST(SecretKind, RefuseKindsAreTheEightCredentialKinds) {
    const std::set<SecretKind> expected{SecretKind::awsAccessKey, SecretKind::githubToken,  SecretKind::openAIKey,
                                        SecretKind::slackToken,   SecretKind::googleAPIKey, SecretKind::jwt,
                                        SecretKind::privateKeyPEM, SecretKind::creditCard};
    EXPECT_EQ(SecretDetector::refuseKinds(), expected);
}

// `creditCard`, `otp` and `highEntropy` have no entry in this table.
TEST(SecretKind, RulesKeepTheirOrderAndConfidences) {
    const std::vector<std::pair<SecretKind, double>> expected{
        {SecretKind::privateKeyPEM, 0.99}, {SecretKind::awsAccessKey, 0.95}, {SecretKind::githubToken, 0.95},
        {SecretKind::slackToken, 0.92},    {SecretKind::googleAPIKey, 0.90}, {SecretKind::jwt, 0.85},
        {SecretKind::openAIKey, 0.82},     {SecretKind::ssn, 0.65}};
    const auto& rules = SecretDetector::rules();
    ASSERT_EQ(rules.size(), expected.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(rules[i].kind, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(rules[i].confidence, expected[i].second) << i;
        EXPECT_NE(rules[i].regex, nullptr);
    }
}

}  // namespace
}  // namespace tovra
