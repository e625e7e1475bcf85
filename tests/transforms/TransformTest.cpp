/*
 * Checks the transform list itself (identifiers, titles, lookup from text and ordering), then runs
 * every transform over very large or malformed input. That last test judges results with a local
 * UTF-8 check, as it cares about surviving and giving valid text, not about particular output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "transforms/Transform.h"
#include "transforms/TransformEngine.h"

namespace tovra {
namespace {

TEST(Transform, IdentifiersAndTitlesInDeclarationOrder) {
    const std::vector<std::pair<const char*, const char*>> expected{
        {"uppercase", "UPPERCASE"},         {"lowercase", "lowercase"},   {"capitalize", "Capitalize"},
        {"trim", "Trim Whitespace"},        {"slugify", "Slugify"},       {"base64Encode", "Base64 Encode"},
        {"base64Decode", "Base64 Decode"},  {"urlEncode", "URL Encode"},  {"urlDecode", "URL Decode"},
        {"jsonPretty", "Pretty-print JSON"}, {"sha256Hex", "SHA-256"},    {"stripTracking", "Strip Tracking Params"}};
    // Must stop the test on a mismatch, since the loop indexes allCases by the size of the
    // expected list. A newly added transform fails here until it is listed above.
    ASSERT_EQ(Transforms::allCases.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Transform t = Transforms::allCases[i];
        EXPECT_EQ(rawValue(t), expected[i].first);
        EXPECT_EQ(id(t), expected[i].first);
        EXPECT_EQ(title(t), expected[i].second);
        EXPECT_EQ(transformFromRawValue(expected[i].first), t);
    }
}

// Lookup neither folds case nor trims, and titles do not count as identifiers. The closing check
// shows that a correct identifier is still found.
TEST(Transform, ConstructionFromTextIsExact) {
    for (const char* raw : {"Uppercase", "UPPERCASE", "upperCase", " uppercase", "sha256", "", "Strip Tracking Params"}) {
        EXPECT_FALSE(transformFromRawValue(raw).has_value()) << raw;
    }
    EXPECT_EQ(transformFromRawValue("uppercase"), Transform::uppercase);
}

// "uppercase" is declared before "lowercase" but sorts after it. Upper-case D comes before E,
// which puts base64Decode first and urlEncode last. A set drops elements that compare equal, so
// its size of 12 shows that the ordering tells all transforms apart.
TEST(Transform, OrdersByIdentifier) {
    std::vector<Transform> sorted(Transforms::allCases.begin(), Transforms::allCases.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string_view> ids;
    for (Transform t : sorted) ids.push_back(id(t));
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(sorted.front(), Transform::base64Decode);
    EXPECT_EQ(sorted.back(), Transform::urlEncode);
    EXPECT_TRUE(Transform::trim < Transform::uppercase);
    EXPECT_FALSE(Transform::uppercase < Transform::lowercase);  // by identifier, not by declaration
    EXPECT_EQ(std::set<Transform>(Transforms::allCases.begin(), Transforms::allCases.end()).size(), 12u);
}

}  // namespace
}  // namespace tovra

namespace tovra {
namespace {

// Walks the text one sequence at a time, checking each lead byte and the continuation bytes it
// calls for. Empty text passes.
bool isWellFormedUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length: 0xE2 >> 4 is 0xE, so 3 bytes. A
        // continuation byte in this place, such as 0x82, matches no pattern and gives 0.
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The bound keeps the loop below from reading past the end when the text stops inside a
        // sequence.
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += len;
    }
    return true;
}

// The inputs are a long run of NULs, repeated broken sequences, deep brackets followed by a bad
// escape and a long run of padding, and one letter with 100,000 combining marks. A refusal is
// acceptable; whatever is returned must pass the check above.
TEST(Transform, EveryTransformTakesHostileTextAndGivesWellFormedText) {
    const std::vector<std::string> inputs{
        std::string(300'000, '\0'),
        [] { std::string s; for (int i = 0; i < 100'000; ++i) s += "\xff\xc3\xe2\x82"; return s; }(),
        std::string(300'000, '[') + "%" + std::string(300'000, '='),
        [] { std::string s = "a"; for (int i = 0; i < 100'000; ++i) s += "\u0301"; return s; }(),
    };
    const TransformEngine engine;
    for (Transform t : Transforms::allCases) {
        for (const auto& input : inputs) {
            const auto result = engine.apply(t, input);
            if (result) {
                EXPECT_TRUE(isWellFormedUtf8(*result)) << id(t);
            }
        }
    }
}

}  // namespace
}  // namespace tovra
