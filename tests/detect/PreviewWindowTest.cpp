// Previews of long texts are made from a window at the text's start: they must equal the
// preview of a scan of the whole text wherever a finding can reach the preview.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "detect/PreviewWindow.h"
#include "detect/SecretDetector.h"
#include "tests/detect/DetectTestSupport.h"

namespace tovra {
namespace {

using testing::repeat;

constexpr std::size_t previewLength = 280;

// Base64 of random bytes, as `base64` writes it (lines of `line` characters; 0: one line).
std::string randomBase64(std::size_t bytes, std::size_t line, unsigned seed) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::mt19937 random(seed);
    std::string out;
    out.reserve(bytes * 4 / 3 + bytes / 50 + 4);
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes * 4 / 3; ++i) {
        out.push_back(alphabet[random() % 64]);
        if (line != 0 && ++column == line) {
            out.push_back('\n');
            column = 0;
        }
    }
    return out;
}

// Ordinary prose, far longer than any window.
std::string prose(std::size_t bytes) {
    const std::string sentence = "The quick brown fox jumps over the lazy dog near 42 quiet hills.\n";
    return repeat(sentence, bytes / sentence.size() + 1);
}

struct WindowCase {
    std::string name;
    std::string text;
};

std::vector<WindowCase> longTexts() {
    const std::string aws = "AKIAIOSFODNN7EXAMPLE";
    const std::string github = "ghp_aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY2zC4";
    std::vector<WindowCase> cases;
    // A secret across the 280-character cut, at every offset that puts part of it on each side.
    for (std::size_t before : {262u, 270u, 275u, 279u}) {
        cases.push_back({"aws across the cut after " + std::to_string(before), repeat("x", before) + " " + aws + " " + prose(3 << 20)});
    }
    cases.push_back({"card across the cut", repeat("y", 272) + " 4111 1111 1111 1111 " + prose(2 << 20)});
    cases.push_back({"secrets far beyond the window",
                     "Notes: nothing to hide here.\n" + prose(2 << 20) + github + " " + aws + "\n" + prose(1 << 20)});
    cases.push_back({"wrapped base64", randomBase64(3 << 20, 76, 1)});
    cases.push_back({"one base64 token longer than any window", randomBase64(3 << 20, 0, 2)});
    cases.push_back({"one base64 token that ends inside the window", randomBase64(30 << 10, 0, 3) + " after it\n" + prose(2 << 20)});
    // Masks shorten the text: 60 tokens of 3,000 characters end up as 600 characters of preview,
    // drawn from 180,000 bytes, far more than the first window.
    std::string tokens;
    for (unsigned i = 0; i < 60; ++i) tokens += randomBase64(2250, 0, 10 + i) + " ";
    cases.push_back({"masks that draw on more than the first window", tokens + prose(2 << 20)});
    // Multi-byte characters (three and four bytes) everywhere, a secret near the cut.
    cases.push_back({"wide characters", repeat("\u65e5\u672c\U0001F600", 90) + " " + aws + " " + repeat("\u00e9\U0001F600 ", 200000)});
    // A private key is masked as a block: one that ends early, and one without its end
    // boundary that runs through every window.
    const std::string header = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
    cases.push_back({"a key block, then prose",
                     "deploy key\n" + header + randomBase64(2000, 70, 4) + "\n-----END OPENSSH PRIVATE KEY-----\n" + prose(2 << 20)});
    cases.push_back({"a key without its end", "deploy key\n" + header + randomBase64(3 << 20, 70, 5)});
    // A one-time code near the start with its trigger phrase in the same window.
    cases.push_back({"one-time code", "Your code is 482913. " + prose(2 << 20)});
    return cases;
}

TEST(PreviewWindow, LongTextsGiveThePreviewOfTheWholeText) {
    const SecretDetector detector;
    for (const auto& c : longTexts()) {
        const std::string whole = detect::redactedPreviewOfWholeText(c.text, previewLength);
        EXPECT_EQ(detector.redactedPreview(c.text, previewLength), whole) << c.name;
        // Only the start of the text given, as the vault hands it out for a large clip.
        const std::string prefix = c.text.substr(0, SecretDetector::previewWindowLimit);
        EXPECT_EQ(detector.redactedPreviewOfPrefix(prefix, previewLength), whole) << c.name;
    }
}

TEST(PreviewWindow, AShortTextIsAWholeText) {
    // Given as a prefix, a text that ends in the window still comes out whole; given whole,
    // a short text is never cut for a margin.
    const SecretDetector detector;
    const std::string text = "token eyJaaaaaaaa.bbbbbbbb.cccccccc done";
    EXPECT_EQ(detector.redactedPreview(text, previewLength), "token eyJ\u2022\u2022\u2022\u2022\u2022\u2022 done");
    EXPECT_EQ(detector.redactedPreview(repeat("z", 100000), previewLength), repeat("z", 280));
}

TEST(PreviewWindow, BeyondTheWindowLimitNothingOfTheWindowsEndIsShown) {
    // 200 tokens of 40,000 characters: the preview would draw on 8 MB. What is shown is the
    // start of the whole text's preview, and no clear text from the window's last margin.
    std::string text;
    for (unsigned i = 0; i < 200; ++i) text += randomBase64(30000, 0, 100 + i) + " ";
    const std::string whole = detect::redactedPreviewOfWholeText(text, previewLength);
    const std::string windowed = SecretDetector().redactedPreview(text, previewLength);
    EXPECT_FALSE(windowed.empty());
    EXPECT_LT(windowed.size(), whole.size());
    EXPECT_EQ(whole.substr(0, windowed.size()), windowed);
}

TEST(ScanOffsets, FindingsMapBackToBytesAcrossEveryStrideOfUnits) {
    // Four-byte characters (two UTF-16 units) and ill-formed bytes before a secret, in every
    // count that moves the secret across the offset table's 64-unit strides.
    const std::string aws = "AKIAIOSFODNN7EXAMPLE";
    for (std::size_t emoji = 0; emoji < 140; ++emoji) {
        for (const std::string& filler : {std::string("\U0001F600"), std::string("a\U0001F600"), std::string("\xff"),
                                          std::string("\u00e9")}) {
            // "a" first shifts the pairs by one unit, so some begin just before a stride.
            const std::string text = filler.substr(0, filler.size() - 4 * (filler[0] == 'a')) +
                                     repeat(filler[0] == 'a' ? filler.substr(1) : filler, emoji) + " " + aws + " 123-45-6789";
            const auto found = testing::seen(text);
            ASSERT_EQ(found.size(), 2u) << emoji;
            EXPECT_EQ(found[0], testing::expect(text, "awsAccessKey", aws)) << emoji;
            EXPECT_EQ(found[1], testing::expect(text, "ssn", "123-45-6789")) << emoji;
        }
    }
}

TEST(Assessment, AgreesWithTheRefusalCheckAndTheScan) {
    const std::vector<std::string> texts{
        "",
        "plain words only",
        "export GITHUB_TOKEN=ghp_aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY2zC4",  // a credential inside a token
        "ssn 123-45-6789",
        "your code is 123456",
        testing::entropyToken,
        "card 4111 1111 1111 1111",
        "-----BEGIN PRIVATE KEY-----",
    };
    const SecretDetector detector;
    for (const auto& text : texts) {
        const auto assessment = detector.assess(text);
        EXPECT_EQ(assessment.refuseWorthy, detector.containsRefuseWorthy(text)) << text;
        EXPECT_EQ(assessment.hasFindings, !detector.scan(text).empty()) << text;
    }
}

// A copy of several megabytes is assessed a window at a time; the answer is the one of a
// scan of the whole text: findings near the windows' ends, a trigger phrase in one window and
// its one-time code in another, and text with no place to cut (CR LF lines) all count.
TEST(Assessment, LargeTextsAreAssessedAsAWhole) {
    constexpr std::size_t mib = std::size_t{1} << 20;
    const std::string body = prose(4 * mib + mib / 2);
    auto at = [&](std::size_t offset, const std::string& insert) {
        std::string text = body;
        text.insert(offset, " " + insert + " ");
        return text;
    };
    std::string crlf;
    for (char c : body) {
        if (c == '\n') crlf += "\r\n";
        else crlf.push_back(c);
    }
    struct Case {
        const char* name;
        std::string text;
        bool hasFindings;
        bool refuseWorthy;
        bool againstWholeScans;  // also compared with the scans of the whole text (slow)
    };
    const std::vector<Case> cases{
        {"prose", body, false, false, false},
        {"key across the first window's end", at(4 * mib - 5, "AKIAIOSFODNN7EXAMPLE"), true, true, true},
        {"key at the very end", body + "AKIAIOSFODNN7EXAMPLE", true, true, false},
        {"ssn at the end", body + "123-45-6789", true, false, false},
        {"trigger first, code last", "your code follows\n" + body + "481516", true, false, true},
        {"code without a trigger", body + "481516", false, false, false},
        {"no line feed to cut at", crlf + "AKIAIOSFODNN7EXAMPLE", true, true, false},
    };
    const SecretDetector detector;
    for (const auto& c : cases) {
        ASSERT_GT(c.text.size(), 4 * mib) << c.name;
        const auto assessment = detector.assess(c.text);
        EXPECT_EQ(assessment.hasFindings, c.hasFindings) << c.name;
        EXPECT_EQ(assessment.refuseWorthy, c.refuseWorthy) << c.name;
        if (!c.againstWholeScans) continue;
        EXPECT_EQ(assessment.hasFindings, !detector.scan(c.text).empty()) << c.name;
        EXPECT_EQ(assessment.refuseWorthy, detector.containsRefuseWorthy(c.text)) << c.name;
    }
    // High-entropy lines everywhere: a credential in the last window is still refused.
    const std::string base64 = randomBase64(3 * mib + mib / 2, 76, 5);
    EXPECT_EQ(detector.assess(base64).refuseWorthy, false);
    const auto flagged = detector.assess(base64 + "\nghp_aB3dE5fG7hJ9kL1mN2pQ4rS6tU8vW0xY2zC4\n");
    EXPECT_TRUE(flagged.hasFindings);
    EXPECT_TRUE(flagged.refuseWorthy);
}

}  // namespace
}  // namespace tovra
