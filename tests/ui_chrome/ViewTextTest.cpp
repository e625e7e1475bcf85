// A row's one-line preview: every kind of line break and tab is a space, nothing else changes.
#include <gtest/gtest.h>

#include <QTextDocument>

#include "ui/chrome/MenuText.h"
#include "ui/chrome/ViewText.h"

namespace tovra::test {

TEST(ViewTextTest, OneLineTextMakesEveryBreakAndTabASpace) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"plain words", "plain words"},
        {"first\nsecond", "first second"},
        {"first\r\nsecond", "first  second"},
        {"a\tb", "a b"},
        {"before\u2028after", "before after"},  // a line separator
        {"before\u2029after", "before after"},  // a paragraph separator
        {"caf\u00e9 \u00b7 \u65e5\u672c", "caf\u00e9 \u00b7 \u65e5\u672c"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(oneLineText(c.text), QString::fromUtf8(c.line)) << c.text;
}

// A row's line of a long text is its start, cut between characters: a body of megabytes is
// never converted whole.
TEST(ViewTextTest, OneLineHeadIsTheStartCutBetweenCharacters) {
    const std::size_t limit = oneLineHeadBytes;
    EXPECT_EQ(oneLineHead("first\nsecond"), QStringLiteral("first second"));
    const std::string ascii(5 << 20, 'a');
    EXPECT_EQ(oneLineHead(ascii), QString(qsizetype(limit), u'a'));
    // "\u65e5" is three bytes: however the limit falls, the cut never splits one.
    for (const std::size_t lead : {0, 1, 2}) {
        std::string text(lead, 'x');
        while (text.size() < limit + 8) text += "\u65e5";
        const QString head = oneLineHead(text);
        EXPECT_FALSE(head.contains(QChar::ReplacementCharacter)) << lead;
        EXPECT_LE(std::size_t(head.toUtf8().size()), limit) << lead;
        EXPECT_GT(std::size_t(head.toUtf8().size()), limit - 3) << lead;
    }
}

// A tooltip shows its text as it stands, even one that looks like markup (whose images rich
// text would read from disk).
TEST(ViewTextTest, PlainToolTipShowsMarkupAsTyped) {
    for (const char* text : {"<img src=\"/nonexistent/red.png\"> after", "<b>Bold</b> & <i>more</i>",
                             "a < b && c > d", "first\nsecond", "plain words", ""}) {
        const QString tip = plainToolTip(QString::fromUtf8(text));
        if (!Qt::mightBeRichText(tip)) {
            EXPECT_EQ(tip, QString::fromUtf8(text));
            continue;
        }
        QTextDocument shown;
        shown.setHtml(tip);
        EXPECT_EQ(shown.toPlainText(), QString::fromUtf8(text)) << text;
    }
}

// A collection's name as a menu item: literal, on one line, and short enough that a menu of
// many names keeps its columns on the screen.
TEST(ViewTextTest, AMenuShowsANameLiterallyOnOneLineAndCutShort) {
    const QString longest(MenuText::longestShownName, u'M');
    const QString emoji = QString(MenuText::longestShownName - 2, u'e') + QStringLiteral("\U0001F600");
    const struct {
        QString name;
        QString item;
    } cases[] = {
        {"Q&A", "Q&&A"},
        {"A\tB", "A B"},
        {"two\nlines", "two lines"},
        {longest, longest},
        {longest + "M", QString(MenuText::longestShownName - 1, u'M') + QChar(0x2026)},
        // The cut never splits a character made of two code units.
        {emoji + "x", QString(MenuText::longestShownName - 2, u'e') + QChar(0x2026)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MenuText::name(c.name), c.item) << c.name.toStdString();
        EXPECT_LE(MenuText::name(c.name).size(), MenuText::longestShownName + 1);
    }
}

}  // namespace tovra::test
