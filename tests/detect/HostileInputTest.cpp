#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "detect/SecretDetector.h"
#include "tests/detect/DetectTestSupport.h"

namespace tovra {
namespace {

using testing::repeat;

bool isValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += len;
    }
    return true;
}

// Inputs that make naive patterns backtrack, break decoders or blow up cluster walking. Each
// must come back (the test runner's timeout catches a hang) with a sane result.
TEST(HostileInput, PathologicalTextsReturnSaneResults) {
    constexpr std::size_t size = 1'000'000;
    const std::vector<std::pair<const char*, std::string>> inputs{
        {"jwt prefixes chained by hyphens", repeat("eyJ-", size / 4)},
        {"jwt segments without an end", repeat("eyJaaaaaaaa.", size / 12)},
        {"pem header without the label", "-----BEGIN " + repeat("A ", size / 2)},
        {"digit run", repeat("1", size)},
        {"digits with single spaces", repeat("1 ", size / 2)},
        {"digits with hyphens", repeat("4-", size / 2)},
        {"slack prefix chain", repeat("xoxb-", size / 5)},
        {"ill-formed bytes", repeat("\xff\xc3\xe2\x82", size / 4)},
        {"NUL bytes", std::string(size, '\0')},
        {"combining marks on one letter", "a" + repeat("\u0301", size / 2)},
        {"CR LF storm", repeat("\r\n", size / 2)},
        {"surrogate-range code points", repeat("\U0001F511\u200D", size / 7)},
        {"one huge token", repeat("aB3dE5gH7jK9mN1pQ3sT5vW7yZ", size / 26)},
    };
    const SecretDetector detector;
    for (const auto& [name, text] : inputs) {
        const auto findings = detector.scan(text);
        for (const auto& f : findings) {
            EXPECT_LE(f.range().start, f.range().end) << name;
            EXPECT_LE(f.range().end, text.size()) << name;
        }
        detector.containsRefuseWorthy(text);
        const std::string preview = detector.redactedPreview(text, 280);
        EXPECT_TRUE(isValidUtf8(preview)) << name;
    }
}

// The step budget grows with the text, so a large ordinary text is scanned to its end.
TEST(HostileInput, ASecretAtTheEndOfTenMegabytesIsStillFound) {
    const std::string text = repeat("The quick brown fox jumps over 12 lazy dogs; 4111-22 ok.\n", 180'000) +
                             "AKIAIOSFODNN7EXAMPLE eyJaaaaaaaa.bbbbbbbb.cccccccc";
    ASSERT_GT(text.size(), 10'000'000u);
    const auto findings = SecretDetector().scan(text);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].kind(), SecretKind::awsAccessKey);
    EXPECT_EQ(findings[0].range().start, text.size() - 50);
    EXPECT_EQ(findings[1].kind(), SecretKind::jwt);
    EXPECT_TRUE(SecretDetector().containsRefuseWorthy(text));
}

// 320 KB of web-token starts chained by hyphens (each a candidate whose first segment runs to
// the end of the chain without the dot it needs) used to exhaust the step budget of the
// pattern, so a real token after them went unseen and a refusing user stored it.
TEST(HostileInput, AWebTokenAfterAHostileRunOfCandidatesIsStillFound) {
    const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U";
    const std::string text = repeat("-eyJaaaa", 40'000) + " " + jwt + " end";
    const SecretDetector detector;
    const auto findings = detector.scan(text);
    EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [&](const SecretFinding& f) {
        return f.kind() == SecretKind::jwt && text.substr(f.range().start, f.range().length()) == jwt;
    }));
    EXPECT_TRUE(detector.containsRefuseWorthy(text));
    EXPECT_TRUE(detector.assess(text).refuseWorthy);
}

}  // namespace
}  // namespace tovra
