#include <gtest/gtest.h>

#include "tests/transforms/TransformsTestSupport.h"

namespace tovra {
namespace {

TEST(StripTracking, RemovesTrackingParametersAndKeepsTheRest) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://example.com/p?utm_source=x&fbclid=y", "https://example.com/p"},
        {"https://example.com/p?id=1&utm_source=x&FBCLID=y&gclid=z#frag", "https://example.com/p?id=1#frag"},
        {"https://example.com/p?UTM_source=x&Utm_medium=y", "https://example.com/p?UTM_source=x&Utm_medium=y"},
        {"https://example.com/p?a=1&b=2", "https://example.com/p?a=1&b=2"},
        {"https://example.com/?gclid=1&fbclid=2&mc_cid=3&mc_eid=4&igshid=5&ref_src=6&ref_url=7&vero_id=8"
         "&yclid=9&_hsenc=a&_hsmi=b&mkt_tok=c&S_CID=d&utm_=e",
         "https://example.com/"},
        {"https://example.com/?q=a%26b&utm_x=1&r=%2F", "https://example.com/?q=a%26b&r=%2F"},
        {"https://example.com/?%75tm_source=x&keep", "https://example.com/?keep"},
        // Names are lower-cased by Unicode rules: KELVIN SIGN (U+212A) is a capital K; a dotted
        // capital I lower-cases to "i" plus a combining dot, which names nothing.
        {"https://example.com/?m%E2%84%AAt_tok=1&mkt=2", "https://example.com/?mkt=2"},
        {"https://example.com/?a=1&M%E2%84%AAT_TO%E2%84%AA=1", "https://example.com/?a=1"},
        {"https://example.com/?%C4%B0GSHID=1&x", "https://example.com/?%C4%B0GSHID=1&x"},
        {"https://example.com/?", "https://example.com/"},
        {"https://user:pw@example.com:8080/a/b;c?x=1&utm_term=t", "https://user:pw@example.com:8080/a/b;c?x=1"},
        // Parsed text is the trimmed text; unparsed or query-less text comes back untouched.
        {"  https://example.com/?utm_medium=m&q=a%20b\n", "https://example.com/?q=a%20b"},
        {"  https://example.com/path  ", "  https://example.com/path  "},
        {"not a url at all?utm_source=x", "not a url at all?utm_source=x"},
        {"https://exa mple.com/?utm_source=x", "https://exa mple.com/?utm_source=x"},
        {"", ""},
    };
    const TransformEngine engine;
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(TransformEngine::stripTracking(input), expected) << input;
        EXPECT_EQ(engine.apply(Transform::stripTracking, input), expected) << input;
    }
}

}  // namespace
}  // namespace tovra
