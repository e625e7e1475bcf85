// A wrapping label's measures follow its text, font and padding, however often they were asked.
#include <gtest/gtest.h>

#include <QFont>

#include <functional>

#include "ui/chrome/WrappingLabel.h"

namespace tovra::test {
namespace {

QFont labelFont(int pixels) {
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

const QString wrappedWords = QStringLiteral("a few words that wrap onto more lines the narrower the label is");

// Every label here starts as this one, then changes one thing.
WrappingLabel* madeLabel() { return new WrappingLabel(wrappedWords, labelFont(12), Qt::black, Qt::AlignLeft, false); }

TEST(WrappingLabelTest, MeasuresFollowEveryChangeAfterTheyWereAsked) {
    struct Case {
        const char* name;
        std::function<void(WrappingLabel&)> change;
        // A label made with the change from the start: what the measures must become.
        std::function<WrappingLabel*()> fresh;
    };
    const Case cases[] = {
        {"longer text", [](WrappingLabel& l) { l.setText(wrappedWords + wrappedWords); },
         [] { return new WrappingLabel(wrappedWords + wrappedWords, labelFont(12), Qt::black, Qt::AlignLeft, false); }},
        {"shorter text", [](WrappingLabel& l) { l.setText(QStringLiteral("short")); },
         [] { return new WrappingLabel(QStringLiteral("short"), labelFont(12), Qt::black, Qt::AlignLeft, false); }},
        {"larger font", [](WrappingLabel& l) { l.setFont(labelFont(20)); },
         [] { return new WrappingLabel(wrappedWords, labelFont(20), Qt::black, Qt::AlignLeft, false); }},
        {"padding", [](WrappingLabel& l) { l.setPadding(QMargins(6, 4, 6, 4)); },
         [] {
             WrappingLabel* label = madeLabel();
             label->setPadding(QMargins(6, 4, 6, 4));
             return label;
         }},
    };
    const int widths[] = {60, 120, 400};
    for (const Case& c : cases) {
        std::unique_ptr<WrappingLabel> label(madeLabel());
        // Asked before the change, as a layout asks again and again.
        for (int width : widths) label->heightForWidth(width);
        const QSize before = label->sizeHint();
        c.change(*label);
        const std::unique_ptr<WrappingLabel> expected(c.fresh());
        EXPECT_NE(label->sizeHint(), before) << c.name << ": the change must show in the measures";
        EXPECT_EQ(label->sizeHint(), expected->sizeHint()) << c.name;
        for (int width : widths) EXPECT_EQ(label->heightForWidth(width), expected->heightForWidth(width)) << c.name << " at " << width;
    }
}

TEST(WrappingLabelTest, NarrowerIsTallerAndManyWidthsKeepTheirAnswers) {
    std::unique_ptr<WrappingLabel> label(madeLabel());
    EXPECT_GT(label->heightForWidth(60), label->heightForWidth(400));
    // A window dragged across many widths: each answer is still that width's own.
    for (int width = 40; width <= 440; width += 10) {
        const std::unique_ptr<WrappingLabel> fresh(madeLabel());
        EXPECT_EQ(label->heightForWidth(width), fresh->heightForWidth(width)) << width;
    }
}

}  // namespace
}  // namespace tovra::test
