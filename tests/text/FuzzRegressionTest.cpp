// Inputs found by fuzzing and by probing the text readers with large hostile copies.
#include <gtest/gtest.h>

#include <string>

#include "text/TextContent.h"

namespace tovra {
namespace {

std::string repeat(const std::string& unit, int times) {
    std::string out;
    out.reserve(unit.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// Each of these once took minutes (a search restarted at every "<" and read to the end, and
// entity decoding moved the whole tail once per entity); they must finish at once with the
// same result as before.
TEST(HtmlCleaningRegression, HostilePagesAreCleanedInOnePass) {
    struct Case {
        const char* name;
        std::string html;
        std::string text;
    };
    const Case cases[] = {
        {"unclosed angle brackets", repeat("<", 400'000) + " x", repeat("<", 400'000) + " x"},
        {"openings that never close", repeat("<style>", 200'000) + "x", "x"},
        {"openings without a bracket", "a " + repeat("<script", 200'000), "a " + repeat("<script", 200'000)},
        {"one closing tag after many openings", repeat("<style>", 100'000) + "x</style>" + repeat("<", 200'000),
         repeat("<", 200'000)},
        {"many entities", repeat("&amp;lt;", 300'000), repeat("<", 300'000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleanHtml(c.html), c.text);
    }
}

// The one-pass scan keeps the pattern semantics at the edges a hand-written scanner gets wrong.
TEST(HtmlCleaningRegression, ScannerKeepsThePatternSemantics) {
    struct Case {
        const char* html;
        const char* text;
    };
    const Case cases[] = {
        {"a<>b", "a<>b"},                             // "<>" is no tag
        {"a<<b>c", "a c"},                            // a tag may hold "<"
        {"a<b", "a<b"},                               // nothing closes
        {"<style</style>x</style>y", "y"},            // the opening's ">" is the closing's own
        {"<style>a</style><style>b", "b"},            // the unclosed second element is only a tag
        {"<headline>x</headline>y", "x y"},           // "<head" matches, but no "</head>" closes it
        {"<\xC5\xBFtyle>x</style>y", "y"},              // case-insensitive as ICU folds (long s)
        {"&amp;amp;", "&amp;"},                       // one pass per entity, left to right
    };
    for (const auto& c : cases) EXPECT_EQ(cleanHtml(c.html), c.text) << c.html;
}

}  // namespace
}  // namespace tovra
