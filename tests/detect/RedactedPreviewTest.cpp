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
        {"-----BEGIN RSA PRIVATE KEY-----\nMIIEow", 280, "---" + dots + " MIIEow"},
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
