#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detect/SecretDetector.h"
#include "tests/detect/DetectTestSupport.h"

namespace tovra {
namespace {

using testing::entropyToken;
using testing::repeat;

const std::string dots = "\u2022\u2022\u2022\u2022\u2022\u2022";
const std::string cardMask = "\u2022\u2022\u2022\u2022 \u2022\u2022\u2022\u2022 \u2022\u2022\u2022\u2022 ";

struct PreviewCase {
    std::string text;
    std::size_t maxLength;
    std::string expected;
};

TEST(RedactedPreview, MasksEveryFindingAndMakesOneLine) {
    const std::vector<PreviewCase> cases{
        {"", 280, ""},
        {"plain text", 0, ""},
        {"line one\nline two\r\nthree", 280, "line one line two\r three"},
        {"h\u00e9llo w\u00f6rld", 3, "h\u00e9l"},
        {"e\u0301e\u0301e\u0301e\u0301", 2, "e\u0301e\u0301"},  // a letter with its mark is one character
        {"token eyJaaaaaaaa.bbbbbbbb.cccccccc done", 280, "token eyJ" + dots + " done"},
        {"card 4111 1111 1111 1111 exp", 280, "card " + cardMask + "1111 exp"},
        {"card 4111-1111-1111-1244\nnext", 280, "card " + cardMask + "1244 next"},
        {"\u0664\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661", 280,
         cardMask + "\u0661\u0661\u0661\u0661"},
        {"ssn 123-45-6789, code", 280, "ssn 123" + dots + ", code"},
        {"your code is 123456", 280, "your code is 123" + dots},
        {"ab AKIAIOSFODNN7EXAMPLE", 10, "ab AKI" + dots.substr(0, 4 * 3)},
        // Every occurrence of a repeated token is masked, also one inside an earlier word stays
        // as it is while the one standing alone is masked.
        {entropyToken + " " + entropyToken, 280, "abc" + dots + " abc" + dots},
        {entropyToken + repeat(".", 100) + " " + entropyToken, 280, entropyToken + repeat(".", 100) + " abc" + dots},
        // The swallowing token is masked as a whole.
        {"export GITHUB_TOKEN=ghp_aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY2zC4", 280, "export GIT" + dots},
        // Ill-formed UTF-8 comes out as U+FFFD.
        {"a\xff" "b", 280, "a\ufffd" "b"},
    };
    const SecretDetector detector;
    for (const auto& c : cases) {
        EXPECT_EQ(detector.redactedPreview(c.text, c.maxLength), c.expected) << c.text << " / " << c.maxLength;
    }
}

// A PEM block: the boundaries around a few lines of key material, joined by `newline`.
std::string pem(const std::string& label, const std::vector<std::string>& lines, const std::string& newline = "\n",
                bool withEnd = true) {
    std::string out = "-----BEGIN " + label + "PRIVATE KEY-----";
    for (const std::string& line : lines) out += newline + line;
    if (withEnd) out += newline + "-----END " + label + "PRIVATE KEY-----";
    return out;
}

const std::vector<std::string> rsaBody{"MIIEowIBAAKCAQEA3Tz2mr7SZiAMfQyuvBjM9Oi2Tbh9lYMzXEXAMPLEZQ0xyG0d",
                                       "kIXuPWRbC2t1nFq8aV5sYw7Gh3LcRt9ZkWQpD0bE1mN4sVx6yJ8uA2oHf5gTi3r"};
const std::vector<std::string> ecBody{"MHcCAQEEIBr3y0ZLQ9uZy+8kV2xNfP7sQ1mT4aBcDeFgHiJkLmNooAoGCCqGSM49",
                                      "AwEHoUQDQgAEq8wP5kZr1e9YtN2xUvB3mC4dHs7fG6jK0lL1aQ9oP2rS3tU4vW5x"};
const std::vector<std::string> opensshBody{"b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtz",
                                           "c2gtZWQyNTUxOQAAACB5Yk9sQ2xvY2tUb3dlckFuZEJyaWRnZVRpY2tldHMAAAA"};
const std::vector<std::string> legacyEncryptedBody{"Proc-Type: 4,ENCRYPTED", "DEK-Info: AES-128-CBC,5E1F2A3B4C5D6E7F8091A2B3C4D5E6F7",
                                                   "", "Xq1cM0vT7bNw2LhZ9rE4sYpK6dJ3aF8gU5iO1lH7zQxW0eR2tY4uI6oP8aS0dF2"};

TEST(RedactedPreview, MasksAPrivateKeyBlockWhole) {
    const std::string mask = "---" + dots;
    const std::vector<PreviewCase> cases{
        {pem("RSA ", rsaBody), 280, mask},
        {pem("EC ", ecBody), 280, mask},
        {pem("OPENSSH ", opensshBody), 280, mask},
        {pem("", rsaBody), 280, mask},
        {pem("ENCRYPTED ", ecBody), 280, mask},
        {pem("RSA ", legacyEncryptedBody), 280, mask},
        // Windows line ends: the block ends at its end boundary, the CR after it stays.
        {pem("RSA ", rsaBody, "\r\n") + "\r\nafter", 280, mask + "\r after"},
        // Without its end boundary (cut off, or an end of another label) the key runs to the end.
        {"key:\n" + pem("OPENSSH ", opensshBody, "\n", false) + "\nsigned, Sam", 280, "key: " + mask},
        {pem("RSA ", rsaBody, "\n", false) + "\n-----END PRIVATE KEY-----\nafter", 280, mask},
        {"first\n" + pem("RSA ", rsaBody) + "\nsecond\n" + pem("EC ", ecBody) + "\nend", 280,
         "first " + mask + " second " + mask + " end"},
        {"Here is the deploy key: " + pem("", rsaBody) + " \u2014 keep it safe. Card 4111 1111 1111 1111", 280,
         "Here is the deploy key: " + mask + " \u2014 keep it safe. Card " + cardMask + "1111"},
        // A header glued to a token that starts earlier loses de-duplication to it, and still
        // hides its key: the token's mask stops where the block starts.
        {entropyToken + pem("", rsaBody), 280, "abc" + dots + mask},
        // The cut comes after masking: the body never shows, however short the preview.
        {"x " + pem("RSA ", rsaBody) + " tail", 5, "x ---"},
    };
    const SecretDetector detector;
    for (const auto& c : cases) {
        EXPECT_EQ(detector.redactedPreview(c.text, c.maxLength), c.expected) << c.text;
    }
    // What scan reports, and the refusal, stay as they were: the header alone.
    const std::string text = "key " + pem("RSA ", rsaBody);
    const auto findings = detector.scan(text);
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().kind(), SecretKind::privateKeyPEM);
    EXPECT_EQ(text.substr(findings.front().range().start, findings.front().range().length()),
              "-----BEGIN RSA PRIVATE KEY-----");
    EXPECT_TRUE(detector.containsRefuseWorthy(text));
}

TEST(RedactedPreview, RedactsBeforeCuttingSoNoSecretLeaksAtTheEdge) {
    const std::string secret = "AKIAIOSFODNN7EXAMPLE";
    for (std::size_t prefix : {270u, 275u, 277u, 279u}) {
        const std::string text = repeat("x", prefix) + " " + secret + " tail";
        const std::string preview = SecretDetector().redactedPreview(text, 280);
        EXPECT_EQ(preview.find("AKIAI"), std::string::npos) << prefix;
        const std::string expected = (repeat("x", prefix) + " AKI" + dots);
        // First 280 characters of the masked text (the bullets are three bytes each).
        std::size_t chars = 0, bytes = 0;
        while (bytes < expected.size() && chars < 280) {
            bytes += static_cast<unsigned char>(expected[bytes]) >= 0x80 ? 3 : 1;
            ++chars;
        }
        EXPECT_EQ(preview, expected.substr(0, bytes)) << prefix;
    }
}

}  // namespace
}  // namespace tovra
