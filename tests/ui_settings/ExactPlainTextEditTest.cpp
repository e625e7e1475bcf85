// The snippet body's editor reads back exactly what was typed, pasted or set, through edits
// around the line breaks the document cannot hold as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextCursor>

#include <functional>

#include "ui/settings/ExactPlainTextEdit.h"

namespace tovra {
namespace {

void moveTo(ExactPlainTextEdit& edit, int position) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
}

TEST(ExactPlainTextEdit, KeepsEveryBreakAndSpaceThroughEdits) {
    const QString mixed = QStringLiteral("a\r\nb\rc\nd\u2029e\u2028f\u00A0g");
    struct Case {
        const char* name;
        QString start;
        std::function<void(ExactPlainTextEdit&)> edit;
        QString expected;
    };
    const std::vector<Case> cases{
        {"set", mixed, [](ExactPlainTextEdit&) {}, mixed},
        {"Return in the middle is a line feed", mixed,
         [](ExactPlainTextEdit& e) {
             moveTo(e, 5);  // between "c" and its LF: the document holds "a¶b¶c|¶d…"
             QTest::keyClick(&e, Qt::Key_Return);
         },
         QStringLiteral("a\r\nb\rc\n\nd\u2029e\u2028f\u00A0g")},
        {"deleting a break keeps the others", mixed,
         [](ExactPlainTextEdit& e) {
             moveTo(e, 1);  // after "a": its CR LF goes
             QTest::keyClick(&e, Qt::Key_Delete);
         },
         QStringLiteral("ab\rc\nd\u2029e\u2028f\u00A0g")},
        {"typing between breaks", mixed,
         [](ExactPlainTextEdit& e) {
             moveTo(e, 3);  // after "b"
             QTest::keyClicks(&e, QStringLiteral("zz"));
         },
         QStringLiteral("a\r\nbzz\rc\nd\u2029e\u2028f\u00A0g")},
        {"a paste keeps its own breaks", QStringLiteral("1\r\n2"),
         [](ExactPlainTextEdit& e) {
             moveTo(e, 1);
             QApplication::clipboard()->setText(QStringLiteral("x\ry\r\nz"));
             e.paste();
         },
         QStringLiteral("1x\ry\r\nz\r\n2")},
        {"select all and type", mixed,
         [](ExactPlainTextEdit& e) {
             e.selectAll();
             QTest::keyClicks(&e, QStringLiteral("new"));
         },
         QStringLiteral("new")},
        {"cleared", mixed, [](ExactPlainTextEdit& e) { e.clear(); }, QString()},
    };
    for (const Case& c : cases) {
        ExactPlainTextEdit edit;
        edit.setExactText(c.start);
        c.edit(edit);
        EXPECT_EQ(edit.exactText(), c.expected) << c.name;
    }
}

// A run of thousands of characters without a space (a pasted token) makes the lines wrap
// anywhere, which that run does anyway: breaking it at word boundaries costs Qt the square of
// its length. Prose wraps at word boundaries again once the run is gone; the text is exact.
TEST(ExactPlainTextEdit, ALongTokenWrapsAnywhereAndProseAtWords) {
    const QString token(200000, u'L');
    const QString prose = QStringLiteral("some words to wrap ").repeated(500);
    ExactPlainTextEdit edit;
    edit.resize(300, 120);
    edit.show();
    EXPECT_EQ(edit.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

    edit.setExactText(prose);
    EXPECT_EQ(edit.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QApplication::clipboard()->setText(token);
    edit.moveCursor(QTextCursor::End);
    edit.paste();
    EXPECT_EQ(edit.wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(edit.exactText(), prose + token);

    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("short"));
    EXPECT_EQ(edit.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit.setExactText(token);  // loading a snippet
    EXPECT_EQ(edit.wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(edit.exactText(), token);
}

}  // namespace
}  // namespace tovra
