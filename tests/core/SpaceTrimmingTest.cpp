#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SpaceTrimming.h"

namespace tovra {
namespace {

TEST(SpaceTrimming, TrimsEverySpaceSeparatorAndTabAtTheEndsOnly) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"", ""},
        {" \t ", ""},
        {"\u00A0Vaultapp\u00A0", "Vaultapp"},
        {"\u2007\u202F\u205F\u3000\u1680a b\u2000\u200A", "a b"},
        {"a\u00A0b", "a\u00A0b"},                // inside a name it stays
        {"\nid\r\n", "\nid\r\n"},                 // line breaks are no spaces
        {"\u200Bid\uFEFF", "\u200Bid\uFEFF"},     // zero-width characters are no space separators
        {"\xA0id \xC2", "\xA0id \xC2"},           // ill-formed bytes are kept
    };
    for (const auto& c : cases) EXPECT_EQ(trimmedOfSpacesAndTabs(c.text), c.trimmed) << c.text;
}

TEST(SpaceTrimming, AppIDsCompareTrimmedAndInAnyAsciiCase) {
    EXPECT_TRUE(sameAppID("Vaultapp\u00A0", "vaultapp"));
    EXPECT_TRUE(sameAppID("\tFeatherPad", "featherpad\u3000"));
    EXPECT_FALSE(sameAppID("vaultapp", "vaultapp2"));
    EXPECT_FALSE(sameAppID("\u00C9diteur", "\u00E9diteur"));  // only ASCII letters fold
}

}  // namespace
}  // namespace tovra
