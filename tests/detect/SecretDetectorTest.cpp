#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "detect/SecretDetector.h"
#include "tests/detect/DetectTestSupport.h"

namespace tovra {
namespace {

using testing::entropyToken;
using testing::expect;
using testing::repeat;
using testing::Seen;
using testing::seen;

struct Case {
    std::string text;
    // kind and covered text; a third element picks a later occurrence of that text.
    std::vector<std::tuple<std::string, std::string, int>> expected;
};

void checkCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        std::vector<Seen> want;
        for (const auto& [kind, covered, occurrence] : c.expected) want.push_back(expect(c.text, kind, covered, occurrence));
        EXPECT_EQ(seen(c.text), want) << "text: " << c.text;
    }
}

const std::string ghBody = "aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY2zC4";  // 36 letters and digits

TEST(SecretDetectorRules, MatchTheCredentialFormatsAndNothingNearThem) {
    checkCases({
        {"-----BEGIN PRIVATE KEY-----", {{"privateKeyPEM", "-----BEGIN PRIVATE KEY-----", 0}}},
        {"x-----BEGIN RSA PRIVATE KEY-----y", {{"privateKeyPEM", "-----BEGIN RSA PRIVATE KEY-----", 0}}},
        {"-----BEGIN ENCRYPTED PRIVATE KEY-----", {{"privateKeyPEM", "-----BEGIN ENCRYPTED PRIVATE KEY-----", 0}}},
        {"-----BEGIN OPENSSH PRIVATE KEY-----", {{"privateKeyPEM", "-----BEGIN OPENSSH PRIVATE KEY-----", 0}}},
        {"-----BEGIN PUBLIC KEY-----", {}},
        {"-----BEGIN rsa PRIVATE KEY-----", {}},
        {"----BEGIN PRIVATE KEY-----", {}},

        {"id AKIAIOSFODNN7EXAMPLE.", {{"awsAccessKey", "AKIAIOSFODNN7EXAMPLE", 0}}},
        {"ASIAIOSFODNN7EXAMPLE", {{"awsAccessKey", "ASIAIOSFODNN7EXAMPLE", 0}}},
        {"AKIAIOSFODNN7EXAMPL", {}},
        {"AKIAIOSFODNN7EXAMPLE1", {}},
        {"xAKIAIOSFODNN7EXAMPLE", {}},
        {"AKIAiosfodnn7example", {}},

        {"token ghp_" + ghBody, {{"githubToken", "ghp_" + ghBody, 0}}},
        {"ghs_" + ghBody + "Zz", {{"githubToken", "ghs_" + ghBody + "Zz", 0}}},
        {"ghp_" + repeat("a", 35), {}},
        {"ghx_" + repeat("a", 36), {}},
        {"ghp_" + repeat("a", 36) + "_", {}},
        // Fine-grained personal access tokens: 22 letters or digits, an underscore, 59 more.
        {"pat github_pat_" + repeat("A1b2", 5) + "C3_" + repeat("d4E5f", 11) + "g6H7",
         {{"githubToken", "github_pat_" + repeat("A1b2", 5) + "C3_" + repeat("d4E5f", 11) + "g6H7", 0}}},
        {"github_pat_" + repeat("a", 21) + "_" + repeat("b", 59), {}},
        {"github_pat_" + repeat("a", 22) + "_" + repeat("b", 35), {}},
        {"xgithub_pat_" + repeat("a", 22) + "_" + repeat("b", 59), {}},

        {"xoxb-1234567890", {{"slackToken", "xoxb-1234567890", 0}}},
        {"xoxp-12-34-56-78-9a", {{"slackToken", "xoxp-12-34-56-78-9a", 0}}},
        {"xoxb-123456789", {}},
        {"xoxc-1234567890", {}},

        {"AIza" + repeat("Sy_-a", 7), {{"googleAPIKey", "AIza" + repeat("Sy_-a", 7), 0}}},
        {"AIza" + repeat("a", 34), {}},
        {"AIza" + repeat("a", 36), {}},

        {"t=eyJaaaaaaaa.bbbbbbbb.cccccccc", {{"jwt", "eyJaaaaaaaa.bbbbbbbb.cccccccc", 0}}},
        {"eyJaaaaaaa.bbbbbbbb.cccccccc", {}},
        {"eyJaaaaaaaa.bbbbbbb.cccccccc", {}},
        {"eyJaaaaaaaa.bbbbbbbb.ccccccc", {}},
        {"eyJaaaaaaaa.bbbbbbbb.cccccccc\u00e9", {}},  // no word boundary before a letter

        {"sk-" + repeat("a1", 10), {{"openAIKey", "sk-" + repeat("a1", 10), 0}}},
        {"sk-" + repeat("a", 19), {}},
        {"sk_" + repeat("a", 20), {}},
        // Project, service-account and admin keys carry hyphens and underscores in their body.
        {"key sk-proj-" + repeat("Ab_1-", 8) + "T3BlbkFJ" + repeat("x9", 8) + ";",
         {{"openAIKey", "sk-proj-" + repeat("Ab_1-", 8) + "T3BlbkFJ" + repeat("x9", 8), 0}}},
        {"sk-svcacct-" + repeat("a_B-", 5) + "c", {{"openAIKey", "sk-svcacct-" + repeat("a_B-", 5) + "c", 0}}},
        {"sk-admin-" + repeat("z", 20) + "--", {{"openAIKey", "sk-admin-" + repeat("z", 20), 0}}},
        {"sk-svcacct-" + repeat("a_B-", 5), {}},  // without its trailing hyphen the body is 19 long
        {"sk-proj-" + repeat("a", 19), {}},
        {"sk-project-" + repeat("a", 20), {}},

        {"SSN 123-45-6789.", {{"ssn", "123-45-6789", 0}}},
        {"123-45-67890", {}},
        {"1234-45-6789", {}},
    });
}

TEST(SecretDetectorCards, NeedTheLuhnCheckAndSingleSeparators) {
    checkCases({
        {"4111 1111 1111 1111", {{"creditCard", "4111 1111 1111 1111", 0}}},
        {"pay 4111 1111 1111 1112 now", {}},
        {"4111  1111 1111 1111", {}},
        {"4111-1111-1111-1111", {{"creditCard", "4111-1111-1111-1111", 0}}},
        {"-4111111111111111", {{"creditCard", "4111111111111111", 0}}},
        {" 4111111111111111", {{"creditCard", "4111111111111111", 0}}},
        {"4222222222222", {{"creditCard", "4222222222222", 0}}},  // 13 digits
        {"411111111111", {}},                                     // 12 digits
        {"41111111111111111113", {}},                             // 20 digits, no boundary inside
        // Arabic-Indic digits: checked by digit value, masked by character.
        {"\u0664\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661",
         {{"creditCard",
           "\u0664\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661", 0}}},
    });
}

TEST(SecretDetectorCards, LuhnCountsWholeNumberCharactersOnly) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"4111111111111111", true},
        {"4111111111111112", false},
        {"4111-1111 1111x1111", true},  // everything without a numeric value is ignored
        {"79927398713", false},         // valid checksum, but fewer than 13 digits
        {"4222222222222", true},
        {"4111111111111111110", true},  // 19 digits
        {"4111111111111111111", false},
        {"1234567812345670", true},
        {"12345678123456700000", false},  // 20 digits
        {"\uFF14\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11", true},
        {"", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(SecretDetector::luhnValid(text), valid) << text;
}

TEST(SecretDetectorOtp, OnlyWhenTheTextMentionsACode) {
    checkCases({
        {"Order 123456 has shipped", {}},
        {"Your code is 123456", {{"otp", "123456", 0}}},
        {"YOUR CODE IS 123456", {{"otp", "123456", 0}}},
        {"OTP: 123456", {{"otp", "123456", 0}}},
        {"Use 2FA 1234567 or 87654321", {{"otp", "1234567", 0}, {"otp", "87654321", 0}}},
        {"verification code: A1234567", {}},
        {"passcode 12345 or 123456789", {}},
    });
}

TEST(SecretDetectorEntropy, LongMixedRandomTokensOnly) {
    const std::string upperLower = "ABCDEFGHIJklmnopqrstuvwx";
    const std::string arabicDigits = "abcdefghijklmnopqrst\u0660\u0661\u0662\u0663";
    checkCases({
        {entropyToken, {{"highEntropy", entropyToken, 0}}},
        {"say \"" + entropyToken + "\";", {{"highEntropy", entropyToken, 0}}},
        {entropyToken.substr(0, 23), {}},
        {"abcdefghijklmnopqrstuvwx", {}},  // one class only
        {"ABCDEFGHIJKLMNOPQRSTUVWX", {}},
        {upperLower, {{"highEntropy", upperLower, 0}}},
        {arabicDigits, {{"highEntropy", arabicDigits, 0}}},
        // 20 distinct of 24 just passes; 19 distinct does not.
        {"abcdefghijklmnopqr00112", {}},
        {"abcdefghijklmnop01230123", {{"highEntropy", "abcdefghijklmnop01230123", 0}}},
        {"abcdefghijklmnop01201201", {}},
        // CR LF is one character and no separator; a bare line feed splits.
        {"abcdefghijkl\r\nmnopqrst0123", {{"highEntropy", "abcdefghijkl\r\nmnopqrst0123", 0}}},
        {"abcdefghijkl\nmnopqrst0123", {}},
        {"abcdefghijkl:mnopqrst0123", {}},
        {"abcdefghijkl/mnopqrst0123", {{"highEntropy", "abcdefghijkl/mnopqrst0123", 0}}},
        // A space carrying a combining mark is a character of its own, not a separator.
        {"abcdefghijkl \u0301mnopqrst0123", {{"highEntropy", "abcdefghijkl \u0301mnopqrst0123", 0}}},
        // Each occurrence is reported where it stands.
        {entropyToken + " " + entropyToken,
         {{"highEntropy", entropyToken, 0}, {"highEntropy", entropyToken, 1}}},
        {entropyToken + repeat(".", 100) + " " + entropyToken, {{"highEntropy", entropyToken, 1}}},
    });
}

TEST(SecretDetectorEntropy, CountsCharactersNotCodeUnits) {
    const std::vector<std::pair<std::string, double>> cases{
        {"", 0.0},
        {"aaaa", 0.0},
        {"ab", 1.0},
        {"abcd", 2.0},
        {"\u00e9e\u0301", 0.0},   // precomposed and combined e-acute are one character
        {"e\u0301x", 1.0},        // a letter with its mark is one character
        {"\U0001F511a", 1.0},     // a character outside the BMP is one
        {"a\r\nb\n", 2.0},        // CR LF is one character, distinct from LF
    };
    for (const auto& [text, bits] : cases) EXPECT_DOUBLE_EQ(SecretDetector::shannonEntropy(text), bits) << text;
}

TEST(SecretDetectorDedupe, KeepsTheMostConfidentAtAStartAndDropsWhatStartsInside) {
    const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.SflKxwRJSMeKKF2QT4fw";
    const std::string assigned = "GITHUB_TOKEN=ghp_" + ghBody;
    checkCases({
        {"a " + jwt + " b", {{"jwt", jwt, 0}}},
        // Ranges that only touch both survive.
        {"-----BEGIN PRIVATE KEY-----123-45-6789",
         {{"privateKeyPEM", "-----BEGIN PRIVATE KEY-----", 0}, {"ssn", "123-45-6789", 0}}},
        // The token match starts inside the longer high-entropy token and is dropped.
        {"export " + assigned, {{"highEntropy", assigned, 0}}},
        // Findings come back ordered by start, whatever pass found them.
        {"your code 123456 then AKIAIOSFODNN7EXAMPLE and 123-45-6789",
         {{"otp", "123456", 0}, {"awsAccessKey", "AKIAIOSFODNN7EXAMPLE", 0}, {"ssn", "123-45-6789", 0}}},
    });
}

TEST(SecretDetectorRanges, AreByteOffsetsIntoTheTextPassedIn) {
    const std::string invalid = "\xff\xfe\xc3 AKIAIOSFODNN7EXAMPLE";
    const std::string withNul = std::string("a\0b ", 4) + "AKIAIOSFODNN7EXAMPLE";
    checkCases({
        {"\U0001F511 cl\u00e9 AKIAIOSFODNN7EXAMPLE", {{"awsAccessKey", "AKIAIOSFODNN7EXAMPLE", 0}}},
        {"e\u0301\u0301 123-45-6789", {{"ssn", "123-45-6789", 0}}},
        {invalid, {{"awsAccessKey", "AKIAIOSFODNN7EXAMPLE", 0}}},
        {withNul, {{"awsAccessKey", "AKIAIOSFODNN7EXAMPLE", 0}}},
    });
    EXPECT_TRUE(SecretDetector().scan("").empty());
}

TEST(SecretDetectorRefuse, DecidesOnTheFindingsBeforeDeduplication) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"", false},
        {"SSN 123-45-6789", false},
        {"your code 123456", false},
        {entropyToken, false},
        {"4111 1111 1111 1112", false},
        {"-----BEGIN PRIVATE KEY-----\nMIIEvQ", true},
        {"4111 1111 1111 1111", true},
        {"AKIAIOSFODNN7EXAMPLE", true},
        {"eyJaaaaaaaa.bbbbbbbb.cccccccc", true},
        {"xoxb-1234567890", true},
        {"AIza" + repeat("Sy_-a", 7), true},
        // One high-entropy token swallows the credential in scan(), yet it is refused.
        {"export GITHUB_TOKEN=ghp_" + ghBody, true},
        {"OPENAI_API_KEY=sk-" + ghBody, true},
    };
    const SecretDetector detector;
    for (const auto& [text, refuse] : cases) EXPECT_EQ(detector.containsRefuseWorthy(text), refuse) << text;

    const auto swallowed = seen("OPENAI_API_KEY=sk-" + ghBody);
    ASSERT_EQ(swallowed.size(), 1u);
    EXPECT_EQ(swallowed[0].kind, "highEntropy");
}

TEST(SecretDetectorThreads, FirstUseFromManyThreadsAtOnceAgrees) {
    const std::string text = "key AKIAIOSFODNN7EXAMPLE card 4111 1111 1111 1111 your code 123456 " + entropyToken;
    std::vector<std::vector<SecretFinding>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&text, &result] {
            const SecretDetector detector;
            for (int i = 0; i < 50; ++i) result = detector.scan(text);
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_EQ(results[0].size(), 4u);
    for (const auto& result : results) EXPECT_EQ(result, results[0]);
}

}  // namespace
}  // namespace tovra
