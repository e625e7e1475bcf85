/*
 * Table-driven checks of three text functions: trimming white space at both ends, counting visible
 * characters and validating a reply address.
 */
#include <gtest/gtest.h>

#include "ui/onboarding/FeedbackText.h"

namespace tovra {
namespace {

// Inner spaces stay as typed, so "a  b" is unchanged, and text made of white space alone becomes
// empty.
TEST(FeedbackTextTest, TrimsOnlyTheSheetsWhitespaceAtTheEnds) {
    struct Row {
        QString in;
        QString out;
    };
    const std::vector<Row> table{
        {"  hi\n", "hi"},
        {"\t\r\n\v\f hi \u0085\u2028\u2029\u00A0\u3000", "hi"},
        {"a  b", "a  b"},
        {"\u200Bhi\u200B", "\u200Bhi\u200B"},  // zero-width space is not white space here
        {"   ", ""},
        {"", ""},
    };
    for (const Row& row : table) EXPECT_EQ(trimmedWhitespaceAndNewlines(row.in), row.out) << row.in.toStdString();
}

TEST(FeedbackTextTest, CountsGraphemeClusters) {
    EXPECT_EQ(graphemeCount(""), 0);
    EXPECT_EQ(graphemeCount("ab"), 2);
    EXPECT_EQ(graphemeCount("e\u0301"), 1);                            // e + combining acute
    // Three code points, which take five UTF-16 units, joined into one visible character.
    EXPECT_EQ(graphemeCount("\U0001F469\u200D\U0001F4BB"), 1);          // woman technologist (ZWJ)
    // Four code points, eight UTF-16 units; they pair up from the left, giving two.
    EXPECT_EQ(graphemeCount("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), 2);  // two flags
    // A carriage return followed by a line feed forms a single cluster, so a Windows line break
    // counts once.
    EXPECT_EQ(graphemeCount("\r\n"), 1);
}

TEST(FeedbackTextTest, ReplyAddressCheck) {
    struct Row {
        QString address;
        bool valid;
    };
    // "@example.org" has 12 characters, so 242 + 12 = 254 is the longest address accepted, and one
    // more "a" makes 255, which is refused.
    const QString local242(242, 'a');
    const std::vector<Row> table{
        {"me@example.org", true},
        {"a@b.c", true},
        {"me@sub.example.org", true},
        {"me@example", false},      // no dot after "@"
        {"me@.org", false},         // the dot needs text on both sides
        {"me@example.", false},
        {"m e@example.org", false},
        {"me@exa\u00A0mple.org", false},
        {"me@@example.org", false},
        {"a@b@example.org", false},
        {"@example.org", false},
        {"me@", false},
        {"", false},
        {local242 + "@example.org", true},          // 254 characters
        {local242 + "a@example.org", false},        // 255 characters
    };
    for (const Row& row : table) EXPECT_EQ(isValidReplyAddress(row.address), row.valid) << row.address.toStdString();
}

}  // namespace
}  // namespace tovra
