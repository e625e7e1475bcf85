// Inputs found by probing the capture rules with hostile copies.
#include <gtest/gtest.h>

#include <string>

#include "capture/PasteboardSnapshotParser.h"

namespace tovra {
namespace {

using Parser = PasteboardSnapshotParser;

std::string repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// The e-mail test once backtracked exponentially: forty labels took longer than anyone waits,
// and capture classifies every copied text on the clipboard timer.
TEST(EmailRegression, AddressTestNeverBacktracks) {
    struct Case {
        const char* name;
        std::string text;
        bool email;
    };
    const Case cases[] = {
        {"labels then a stray character", "x@" + repeat("aa.", 40) + "!", false},
        {"labels then a trailing dot", "x@" + repeat("ab-c.", 40), false},
        {"hyphenated labels then a hyphen", "x@" + repeat("a-a.", 40) + "a-", false},
        {"a thousand valid labels", "x@" + repeat("a-a.", 1000) + "io", true},
        {"one-character labels", "a@b.c", true},
        {"hyphen inside a label", "a@b-c.d-e", true},
        {"label ending in a hyphen", "a@b-.co", false},
        {"label starting with a hyphen", "a@b.-co", false},
        {"empty label", "a@b..co", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parser::isEmail(c.text), c.email);
        const Parser::TypeMap item{{"public.utf8-plain-text", Bytes(c.text.begin(), c.text.end())}};
        if (c.email) EXPECT_EQ(Parser().classify(item), ClipKind::email);
        else EXPECT_NE(Parser().classify(item), ClipKind::email);
    }
}

}  // namespace
}  // namespace tovra
