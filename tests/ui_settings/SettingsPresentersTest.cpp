// The settings tabs' text rules as tables.
#include <gtest/gtest.h>

#include "ui/settings/GeneralPresenter.h"
#include "ui/settings/PrivacyPresenter.h"
#include "ui/settings/SecurityPresenter.h"
#include "ui/settings/SnippetsPresenter.h"
#include "ui/settings/TextTrimming.h"

namespace tovra {
namespace {

// Calls the text rules behind the settings tabs directly with fixed inputs, without a window, a
// controller or a settings store. Most rules are run as tables whose rows sit on both sides of a
// limit, so a changed rule shows up as the one row that moved. Two ways of trimming run through
// them, one taking spaces and tabs and one taking line breaks too, and several rows exist to tell
// them apart. The tests share no state and can run in any order.
TEST(SnippetsPresenter, NormalisesKeywordAndBodyOrStoresNothing) {
    struct Case {
        const char* keyword;
        const char* body;
        bool stored;
        const char* storedKeyword;
        const char* storedBody;
    };
    // The keyword is trimmed first and then loses its semicolons: " ;sig " becomes ";sig" and then
    // "sig", while ";;" ends up empty and nothing is stored. The body loses white space and line
    // breaks at its two ends only, so the blank line between two lines of text stays.
    const Case cases[] = {
        {" ;sig ", "Best, Ana", true, "sig", "Best, Ana"},
        {"a;b;", "x", true, "ab", "x"},
        {"; sig", "x", true, " sig", "x"},  // trimmed first: the space after ";" stays
        {";;", "body", false, "", ""},
        {"sig", " \n\t \u2029", false, "", ""},
        {"\u00A0sig\t", "x", true, "sig", "x"},  // no-break space is a space separator
        {"Sig", "\n\nline one\n\nline two\n\n", true, "Sig", "line one\n\nline two"},
        {"sig", "\u0085text\u2028", true, "sig", "text"},
    };
    for (const Case& c : cases) {
        const auto out = SnippetsPresenter::normalise(QString::fromUtf8(c.keyword), QString::fromUtf8(c.body));
        ASSERT_EQ(out.has_value(), c.stored) << c.keyword;
        // A row that stores nothing has no texts to compare, and reading an empty optional would
        // be undefined.
        if (!out) continue;
        EXPECT_EQ(out->keyword, QString::fromUtf8(c.storedKeyword)) << c.keyword;
        EXPECT_EQ(out->body, QString::fromUtf8(c.storedBody)) << c.keyword;
    }
}

// The button's rule is looser than the one for storing. It trims only spaces and tabs from the
// keyword and leaves the semicolons, so ";;" enables the button although normalise() then stores
// nothing. Code that saves can't take an enabled button as proof of a usable snippet.
TEST(SnippetsPresenter, CommitButtonFollowsKeywordTrimAndUntrimmedBody) {
    struct Case {
        const char* keyword;
        const char* body;
        bool enabled;
    };
    const Case cases[] = {
        {"sig", "x", true},   {";;", "x", true},  {"   ", "x", false}, {"\t\u00A0", "x", false},
        {"sig", "", false},   {"sig", "  \n", true},  // the body is not trimmed for the button
        {"\nsig", "x", true},                      // a line break is not a space or tab
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SnippetsPresenter::commitEnabled(QString::fromUtf8(c.keyword), QString::fromUtf8(c.body)), c.enabled)
            << c.keyword << "|" << c.body;
    }
}

TEST(SnippetsPresenter, RowLines) {
    // The semicolon goes in front of the keyword as stored, with its leading space kept, so the
    // row shows what really has to be typed.
    EXPECT_EQ(SnippetsPresenter::keywordLine(" sig"), QStringLiteral("; sig"));
    EXPECT_EQ(SnippetsPresenter::keywordLine("nl1\nnl2"), QStringLiteral(";nl1 nl2"));
    // A title of two spaces is still a title; only an empty one gives way to the first line of the
    // body.
    EXPECT_EQ(SnippetsPresenter::secondLine("  ", "body"), QStringLiteral("  "));
    EXPECT_EQ(SnippetsPresenter::secondLine("", "first\nsecond"), QStringLiteral("first"));
    EXPECT_EQ(SnippetsPresenter::secondLine("Title", "body"), QStringLiteral("Title"));
    // A body of one long line shows as much as a row can hold, never a surrogate half.
    EXPECT_EQ(SnippetsPresenter::secondLine("", QString(200000, u'L')).size(), SnippetsPresenter::maxSecondLineCharacters);
    // The emoji takes two UTF-16 units, so this text is one unit longer than the limit and a plain
    // cut would keep half of the emoji. The whole emoji has to go, which leaves one unit less than
    // the limit.
    const QString emoji = QString(SnippetsPresenter::maxSecondLineCharacters - 1, u'a') + QStringLiteral("\U0001F600");
    EXPECT_EQ(SnippetsPresenter::secondLine("", emoji), emoji.left(SnippetsPresenter::maxSecondLineCharacters - 1));
}

TEST(SecurityPresenter, PassphraseRules) {
    const QString e = QStringLiteral("e\u0301");  // e + combining acute: one character
    struct Case {
        QString passphrase;
        QString confirm;
        bool accepted;
    };
    // Length is counted in visible characters: a thumb with a skin tone is two code points and
    // four UTF-16 units but counts once, so eight of them are enough. The two fields are compared
    // after Unicode normalisation, yet letter case and spaces count.
    const Case cases[] = {
        {"1234567", "1234567", false},                             // 7 characters
        {"12345678", "12345678", true},                            // 8
        {e.repeated(8), e.repeated(8), true},                      // 8 combining sequences (16 code points)
        {e.repeated(7), e.repeated(7), false},                     // 14 code points, 7 characters
        {QStringLiteral("\U0001F44D\U0001F3FD").repeated(8), QStringLiteral("\U0001F44D\U0001F3FD").repeated(8), true},
        {QStringLiteral("caf\u00E9 au lait"), QStringLiteral("cafe\u0301 au lait"), true},  // NFC vs NFD
        {"password", "Password", false},                           // case counts
        {" password", "password", false},                          // no trimming
        {"  pass  ", "  pass  ", true},                            // spaces count
        {"password", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecurityPresenter::passphraseAcceptable(c.passphrase, c.confirm), c.accepted) << c.passphrase.toStdString();
    }
    // The count behind the rule, asked directly: 16 code points give 8.
    EXPECT_EQ(SecurityPresenter::graphemeCount(e.repeated(8)), 8);
}

// The noun follows the total and not the number flagged: 0 of 1 says "clip", 0 of 0 says "clips".
// Large numbers are written without separators.
TEST(PrivacyPresenter, CountsUseTheSingularOnlyForOne) {
    EXPECT_EQ(PrivacyPresenter::secretsDetail(3, 10), QStringLiteral("3 of 10 clips flagged & masked"));
    EXPECT_EQ(PrivacyPresenter::secretsDetail(0, 1), QStringLiteral("0 of 1 clip flagged & masked"));
    EXPECT_EQ(PrivacyPresenter::secretsDetail(1, 1), QStringLiteral("1 of 1 clip flagged & masked"));
    EXPECT_EQ(PrivacyPresenter::secretsDetail(0, 0), QStringLiteral("0 of 0 clips flagged & masked"));
    EXPECT_EQ(PrivacyPresenter::secretsDetail(12345, 100000), QStringLiteral("12345 of 100000 clips flagged & masked"));
    EXPECT_EQ(PrivacyPresenter::excludedDetail(1), QStringLiteral("1 app never captured"));
    EXPECT_EQ(PrivacyPresenter::excludedDetail(0), QStringLiteral("0 apps never captured"));
}

TEST(PrivacyPresenter, FooterNamesWhatReallyContactsTheMaker) {
    EXPECT_EQ(PrivacyPresenter::proofFooter(QString()),
              QStringLiteral("Your history stays local. Tovra never checks for updates by itself; your system\u2019s "
                             "packages update it. Optional website icons and rich previews contact websites; no "
                             "analytics or cloud sync."));
    // The address is shown without its scheme.
    EXPECT_TRUE(PrivacyPresenter::proofFooter("https://tovra.example").contains("opens tovra.example in your browser"));
    // -1 stands for a value outside the list, which a picker shows as no selection. 30 days sits
    // at index 3, the index the Privacy tab's picker test activates.
    EXPECT_EQ(PrivacyPresenter::choiceIndex(PrivacyPresenter::retentionChoices, 5), -1);
    EXPECT_EQ(PrivacyPresenter::choiceIndex(PrivacyPresenter::retentionChoices, 30), 3);
    EXPECT_FALSE(PrivacyPresenter::addEnabled(" \t "));
    EXPECT_TRUE(PrivacyPresenter::addEnabled(" a "));
}

TEST(GeneralPresenter, PreviewButtonAndMakerPages) {
    EXPECT_FALSE(GeneralPresenter::showsPreview(HoverLocation::off));
    EXPECT_FALSE(GeneralPresenter::previewNearDock(HoverLocation::top));
    EXPECT_TRUE(GeneralPresenter::previewNearDock(HoverLocation::dock));
    EXPECT_TRUE(GeneralPresenter::previewNearDock(HoverLocation::both));
    EXPECT_EQ(GeneralPresenter::makerPage("https://tovra.example", "/rewards"), QUrl("https://tovra.example/rewards"));
    // Without a site there is no page at all, rather than a relative address.
    EXPECT_FALSE(GeneralPresenter::makerPage("", "/rewards").has_value());
}

// Line breaks do not belong to spacesAndTabs, so "\na\n" comes back unchanged, while the wider
// class also takes the line separator U+2028. The ideographic space U+3000 counts as a space in
// the narrow class. What stands between the ends is never touched.
TEST(TextTrimming, OnlyTheEndsAndOnlyTheClass) {
    EXPECT_EQ(trimmed(QStringLiteral(" \ta b\t "), TrimClass::spacesAndTabs), QStringLiteral("a b"));
    EXPECT_EQ(trimmed(QStringLiteral("\na\n"), TrimClass::spacesAndTabs), QStringLiteral("\na\n"));
    EXPECT_EQ(trimmed(QStringLiteral("\r\n a \u2028"), TrimClass::whitespaceAndNewlines), QStringLiteral("a"));
    EXPECT_EQ(trimmed(QStringLiteral("\u3000x\u3000"), TrimClass::spacesAndTabs), QStringLiteral("x"));
}

}  // namespace
}  // namespace tovra
