/*
 * Checks that decodeUtf8 returns well-formed input unchanged and gives no value for malformed
 * input.
 */
#include <gtest/gtest.h>

#include <string>

#include "paste/Utf8.h"

namespace tovra {
namespace {

TEST(Utf8Test, AcceptsWellFormedAndRejectsTheRest) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The limits are tested from both sides: f4 8f bf bf is the last code point, and f4 90 80 80
    // would be 0x110000, one beyond it. The overlong c0 af would give 0x2f, which must be written
    // as one byte.
    const std::vector<Case> cases{
        {"", true},
        {"plain ascii", true},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},  // é € 😀
        {"\xf4\x8f\xbf\xbf", true},                       // U+10FFFF
        {"\xc0\xaf", false},                              // overlong "/"
        {"\xe0\x80\xaf", false},                          // overlong, three bytes
        {"\xed\xa0\x80", false},                          // surrogate
        {"\xf4\x90\x80\x80", false},                      // beyond U+10FFFF
        {"\xe2\x82", false},                              // truncated
        {"\x80", false},                                  // lone continuation
        {"a\xff", false},
    };
    for (const Case& c : cases) {
        const auto decoded = decodeUtf8(Bytes(c.bytes.begin(), c.bytes.end()));
        // The bytes may not be valid UTF-8, so they are printed in escaped form.
        EXPECT_EQ(decoded.has_value(), c.valid) << testing::PrintToString(c.bytes);
        if (decoded) {
            EXPECT_EQ(*decoded, c.bytes);
        }
    }
}

}  // namespace
}  // namespace tovra
