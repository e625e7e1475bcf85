#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "transforms/Transform.h"

namespace tovra {
namespace {

TEST(Transform, IdentifiersAndTitlesInDeclarationOrder) {
    const std::vector<std::pair<const char*, const char*>> expected{
        {"uppercase", "UPPERCASE"},         {"lowercase", "lowercase"},   {"capitalize", "Capitalize"},
        {"trim", "Trim Whitespace"},        {"slugify", "Slugify"},       {"base64Encode", "Base64 Encode"},
        {"base64Decode", "Base64 Decode"},  {"urlEncode", "URL Encode"},  {"urlDecode", "URL Decode"},
        {"jsonPretty", "Pretty-print JSON"}, {"sha256Hex", "SHA-256"},    {"stripTracking", "Strip Tracking Params"}};
    ASSERT_EQ(Transforms::allCases.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Transform t = Transforms::allCases[i];
        EXPECT_EQ(rawValue(t), expected[i].first);
        EXPECT_EQ(id(t), expected[i].first);
        EXPECT_EQ(title(t), expected[i].second);
        EXPECT_EQ(transformFromRawValue(expected[i].first), t);
    }
}

TEST(Transform, ConstructionFromTextIsExact) {
    for (const char* raw : {"Uppercase", "UPPERCASE", "upperCase", " uppercase", "sha256", "", "Strip Tracking Params"}) {
        EXPECT_FALSE(transformFromRawValue(raw).has_value()) << raw;
    }
    EXPECT_EQ(transformFromRawValue("uppercase"), Transform::uppercase);
}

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
