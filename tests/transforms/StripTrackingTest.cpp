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
