/*
 * Fixes the exact output of the JSON pretty-printer and the inputs it refuses. Layout and value
 * formatting are checked as tables through checkTransforms, while refusals and nesting depth call
 * TransformEngine::jsonPretty directly and expect std::nullopt.
 */
#include <gtest/gtest.h>

#include "tests/transforms/TransformsTestSupport.h"

namespace tovra {
namespace {

using testing::checkTransforms;
using T = Transform;

// Gives balanced empty arrays, for example "[[]]" for a depth of 2.
std::string nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

TEST(JsonPretty, WritesTheFixedStyle) {
    checkTransforms({
        {T::jsonPretty, R"({"b":1,"a":[1,2,{"c":null}]})",
         "{\n  \"a\" : [\n    1,\n    2,\n    {\n      \"c\" : null\n    }\n  ],\n  \"b\" : 1\n}"},
        {T::jsonPretty, "  [ true , false ]  ", "[\n  true,\n  false\n]"},
        {T::jsonPretty, "{}", "{\n\n}"},
        {T::jsonPretty, "[]", "[\n\n]"},
        {T::jsonPretty, R"({"a":{},"b":[]})", "{\n  \"a\" : {\n\n  },\n  \"b\" : [\n\n  ]\n}"},
        // Keys in code-point order.
        {T::jsonPretty, "{\"b\":1,\"B\":2,\"\u00e9\":3,\"a\":4}",
         "{\n  \"B\" : 2,\n  \"a\" : 4,\n  \"b\" : 1,\n  \"\u00e9\" : 3\n}"},
    });
}

TEST(JsonPretty, FragmentsNumbersAndEscapes) {
    checkTransforms({
        {T::jsonPretty, "42", "42"},
        {T::jsonPretty, "\"a/b\"", "\"a\\/b\""},
        {T::jsonPretty, "true", "true"},
        {T::jsonPretty, "null", "null"},
        {T::jsonPretty, "1.0", "1"},
        {T::jsonPretty, "1.5", "1.5"},
        {T::jsonPretty, "-0.25", "-0.25"},
        {T::jsonPretty, "1e2", "100"},
        {T::jsonPretty, "0.1", "0.1"},
        {T::jsonPretty, "12345678901234567890", "12345678901234567890"},
        {T::jsonPretty, "-9223372036854775808", "-9223372036854775808"},
        {T::jsonPretty, R"("q\"\\\n\t\r\b\f\u0001\u001f\u00e9\/ \u2028")",
         "\"q\\\"\\\\\\n\\t\\r\\b\\f\\u0001\\u001f\u00e9\\/ \u2028\""},
        {T::jsonPretty, R"({"k/ey":"v"})", "{\n  \"k\\/ey\" : \"v\"\n}"},
    });
}

TEST(JsonPretty, AnythingButJsonIsAbsent) {
    for (const std::string text : {"[1,2,]", "{\"a\":1,}", "", "   ", "{a:1}", "[1] x", "'a'", "01", "NaN",
                                   "[1e400]", "\"\\ud800\"", "{\"a\" 1}", "[", "// c\n1"}) {
        EXPECT_EQ(TransformEngine::jsonPretty(text), std::nullopt) << text;
    }
}

// The limit is exact: 512 levels pass and 513 do not. The million-level inputs would risk
// exhausting the stack if the parser recursed without a bound, and the last one also never closes
// its brackets.
TEST(JsonPretty, DeepNestingIsBoundedNotACrash) {
    EXPECT_TRUE(TransformEngine::jsonPretty(nested(512)).has_value());
    EXPECT_EQ(TransformEngine::jsonPretty(nested(513)), std::nullopt);
    EXPECT_EQ(TransformEngine::jsonPretty(nested(1'000'000)), std::nullopt);
    EXPECT_EQ(TransformEngine::jsonPretty(std::string(1'000'000, '[')), std::nullopt);
}

}  // namespace
}  // namespace tovra
