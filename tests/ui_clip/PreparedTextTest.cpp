#include <gtest/gtest.h>

#include <QStringList>

#include "ui/clip/PreparedText.h"

namespace tovra {
namespace {

using Limits = PreparedText::Limits;

// Paragraphs of the prepared text, a continuing one marked with a leading "+".
QStringList paragraphs(const PreparedText& prepared) {
    QStringList out = prepared.text.split(u'\n');
    for (int number : prepared.continuations) out[number].prepend(u'+');
    return out;
}

TEST(PreparedTextTest, ShortTextsShowWholeWithTheirOwnLineBreaks) {
    struct Row {
        const char16_t* full;
        QStringList paragraphs;
    };
    const Row table[] = {
        {u"", {""}},
        {u"one line", {"one line"}},
        {u"a\nb", {"a", "b"}},
        {u"a\r\nb\rc\n", {"a", "b", "c", ""}},
        {u"\n\n", {"", "", ""}},
    };
    for (const Row& row : table) {
        const PreparedText prepared = PreparedText::from(QStringView(row.full));
        EXPECT_EQ(paragraphs(prepared), row.paragraphs) << QString::fromUtf16(row.full).toStdString();
        EXPECT_FALSE(prepared.cut);
        EXPECT_EQ(prepared.shownCharacters, prepared.totalCharacters);
        EXPECT_TRUE(prepared.cutNote().isEmpty());
    }
}

TEST(PreparedTextTest, LongLinesShowInShortParagraphsThatCopyAsOneLine) {
    const Limits limits{1000, 100, 10};
    struct Row {
        QString full;
        QStringList paragraphs;
    };
    const QString pair = QString::fromUtf16(u"\U0001F600");  // one character, two UTF-16 units
    const Row table[] = {
        // After the last space near the limit.
        {"aaaa bbbb cccc dddd", {"aaaa bbbb ", "+cccc dddd"}},
        // No space near the limit: at the limit.
        {"abcdefghijklmnopqrstuvwxyz", {"abcdefghij", "+klmnopqrst", "+uvwxyz"}},
        // Never between the two halves of a pair.
        {"abcdefghi" + pair + "xyz", {"abcdefghi", "+" + pair + "xyz"}},
        // Exactly the limit: one paragraph; a hard break after it stays a hard break.
        {"0123456789\n0123456789x", {"0123456789", "0123456789", "+x"}},
    };
    for (const Row& row : table) {
        const PreparedText prepared = PreparedText::from(row.full, limits);
        EXPECT_EQ(paragraphs(prepared), row.paragraphs) << row.full.toStdString();
        EXPECT_EQ(prepared.plain(), row.full);
        EXPECT_FALSE(prepared.cut);
    }
}

TEST(PreparedTextTest, CutsAtTheCharacterOrParagraphLimitAndSaysSo) {
    struct Row {
        QString full;
        Limits limits;
        QString text;
        bool cut;
    };
    const Row table[] = {
        {"abcdefghij", {4, 100, 100}, "abcd", true},
        {"abcd", {4, 100, 100}, "abcd", false},
        {"a\nb\nc\nd", {100, 3, 100}, "a\nb\nc", true},
        // The last paragraph is empty: nothing is missing.
        {"a\nb\n", {100, 2, 100}, "a\nb\n", false},
        {"abcdefghij", {100, 2, 4}, "abcd\nefgh", true},
        // A pair is never cut in half.
        {"abc" + QString::fromUtf16(u"\U0001F600"), {4, 100, 100}, "abc", true},
    };
    for (const Row& row : table) {
        const PreparedText prepared = PreparedText::from(row.full, row.limits);
        EXPECT_EQ(prepared.text, row.text) << row.full.toStdString();
        EXPECT_EQ(prepared.cut, row.cut) << row.full.toStdString();
        EXPECT_EQ(prepared.totalCharacters, row.full.size());
    }
    const PreparedText cut = PreparedText::from(QString(5000, u'x'), {1200, 100, 100});
    EXPECT_EQ(cut.cutNote(), QStringLiteral("Showing the first 1,200 of 5,000 characters. Copy takes the whole text."));
}

TEST(PreparedTextTest, FromUtf8ConvertsOnlyWhatCanShow) {
    // 4 MiB of words and line breaks, with a few non-ASCII characters in each line.
    std::string big;
    while (big.size() < (4u << 20)) big += "Grüße aus Köln, \xF0\x9F\x98\x80 and a line of plain words to read\n";
    const PreparedText prepared = PreparedText::fromUtf8(big);
    const Limits limits;
    EXPECT_TRUE(prepared.cut);
    EXPECT_LE(prepared.shownCharacters, limits.maxCharacters);
    EXPECT_EQ(prepared.text.count(u'\n') + 1, limits.maxBlocks) << "its lines are short: cut after the most paragraphs";
    EXPECT_EQ(prepared.text.size(), prepared.shownCharacters) << "no line is longer than a paragraph";
    EXPECT_EQ(prepared.totalCharacters, QString::fromStdString(big).size());
    EXPECT_TRUE(QString::fromStdString(big).startsWith(prepared.plain()));

    const PreparedText small = PreparedText::fromUtf8("Grüße\r\n");
    EXPECT_EQ(small.text, QStringLiteral("Grüße\n"));
    EXPECT_FALSE(small.cut);
}

// Laying out one character costs the square of its length: a letter under thousands of marks
// shows with its first code points only, and every other character stays as it is.
TEST(PreparedTextTest, ACharacterOfThousandsOfMarksShowsItsFirstCodePoints) {
    auto stacked = [](int marks) {
        QString letter = QStringLiteral("Z");
        for (int i = 0; i < marks; ++i) letter += QChar(i % 2 ? 0x0300 : 0x0301);
        return letter;
    };
    const QString kept = stacked(31);
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString cyrillic = QString(40, QChar(0x0436));  // long runs of other scripts are many characters
    struct Row {
        const char* name;
        QString full;
        QString shown;
    };
    const Row table[] = {
        {"one stacked letter", stacked(30'000), kept},
        {"stacked letters among plain text", "a " + stacked(5'000) + " b " + stacked(40) + "\n" + cyrillic,
         "a " + kept + " b " + kept + "\n" + cyrillic},
        {"as many code points as a character may have", kept + family, kept + family},
    };
    for (const Row& row : table) {
        const PreparedText prepared = PreparedText::from(row.full);
        EXPECT_EQ(prepared.plain(), row.shown) << row.name;
        EXPECT_FALSE(prepared.cut) << row.name;
    }
}

}  // namespace
}  // namespace tovra
