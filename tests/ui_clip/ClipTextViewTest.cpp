#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <string>

#include "ui/clip/ClipTextView.h"

namespace tovra {
namespace {

QString linesOf(int count, const char* words) {
    QString text;
    for (int line = 0; line < count; ++line) text += QStringLiteral("Line %1 %2\n").arg(line).arg(QLatin1String(words));
    return text;
}

// A text made ready on another thread, as the views' pool makes it, then shown in one view:
// the view takes that document (building nothing again), shows the whole prepared text in
// order with its note, scrolls to its last paragraph laying out only what shows, and copies
// the text as it was.
TEST(ClipTextViewTest, ATextBuiltOnAnotherThreadShowsWholeInTheView) {
    struct Row {
        const char* name;
        QString full;
    };
    const Row table[] = {
        {"a few lines", QStringLiteral("one\ntwo\nthree")},
        {"a line longer than a paragraph", QStringLiteral("first\n") + QString(3000, u'w') + QStringLiteral("\nlast")},
        {"more lines than show", linesOf(6000, "of a long document, with enough plain words to wrap in a narrow view.")},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const PreparedText prepared = PreparedText::from(row.full);
        QThread* builder = nullptr;
        QFuture<ShownText> building = QtConcurrent::run([&prepared, &builder] {
            builder = QThread::currentThread();
            return ShownText::build(prepared);
        });
        // Not result(): that would build it here, on the main thread.
        while (!building.isFinished()) QThread::yieldCurrentThread();
        ASSERT_NE(builder, qApp->thread());
        ShownText built = building.result();
        ASSERT_NE(built.document, nullptr);
        const void* builtDocument = built.document->identity();

        ClipTextView view(14, false);
        view.resize(360, 300);
        view.show();
        view.setText(std::move(built));
        QPlainTextEdit& area = view.area();
        QTextDocument* document = area.document();
        EXPECT_EQ(document, builtDocument) << "the built document was not taken";
        // Made on the pool, everything of the document lives on the main thread with the view.
        EXPECT_EQ(document->thread(), qApp->thread());
        EXPECT_EQ(document->documentLayout()->thread(), qApp->thread());

        EXPECT_EQ(view.text(), prepared.plain());
        EXPECT_EQ(view.cutNote(), prepared.cutNote());
        if (!prepared.cut) {
            EXPECT_EQ(view.text(), row.full);
        }

        QScrollBar& scroll = *area.verticalScrollBar();
        scroll.setValue(scroll.maximum());
        view.repaint();
        QTextBlock last = document->lastBlock();
        while (last.text().isEmpty() && last.previous().isValid()) last = last.previous();
        EXPECT_GT(last.layout()->lineCount(), 0) << "the end of the text never showed";
        EXPECT_LT(view.laidOutBlocks(), 60) << "more than one screen was laid out";

        area.selectAll();
        area.copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), prepared.plain());
    }
}

// A text built for one view and shown there is not taken from it by a second view: the
// second builds its own, and both show the same.
TEST(ClipTextViewTest, ADocumentAnotherViewShowsIsBuiltAnew) {
    const PreparedText prepared = PreparedText::from(linesOf(50, "of words"));
    ShownText built = ShownText::build(prepared);
    ClipTextView first(14, false);
    ClipTextView second(14, true);
    first.setText(built);
    second.setText(built);
    EXPECT_EQ(first.area().document(), built.document->identity());
    EXPECT_NE(second.area().document(), built.document->identity());
    EXPECT_EQ(first.text(), second.text());
    EXPECT_EQ(second.text(), prepared.plain());

    // The first view moves on to another text and deletes the document it took, while a copy
    // of the text it came with lives on: that copy goes without touching the document.
    {
        const ShownText later = built;
        first.setText(PreparedText::from(QStringLiteral("another text")));
        EXPECT_EQ(first.text(), QStringLiteral("another text"));
    }
}

}  // namespace
}  // namespace tovra
