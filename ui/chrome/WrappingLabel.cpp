#include "ui/chrome/WrappingLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace tovra {

WrappingLabel::WrappingLabel(const QString& text, const QFont& font, const QColor& color, Qt::Alignment alignment,
                             bool selectable, QWidget* parent)
    : QTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::NoTextInteraction);
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    if (!selectable) viewport()->setCursor(Qt::ArrowCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
    setText(text);
}

void WrappingLabel::setText(const QString& text) {
    if (text == toPlainText()) return;
    setPlainText(text);
    // What a label's accessible name is: its text (a screen reader, the end-to-end trace).
    setAccessibleName(text.simplified());
    updateGeometry();
}

void WrappingLabel::setPadding(const QMargins& padding) {
    padding_ = padding;
    setViewportMargins(padding);
    updateGeometry();
}

int WrappingLabel::heightAt(int width) const {
    const QMargins margins = padding_;
    // Laid out in a copy: the shown document keeps the width it is shown at.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(std::max(1, width - margins.left() - margins.right()));
    return static_cast<int>(std::ceil(copy->size().height())) + margins.top() + margins.bottom();
}

int WrappingLabel::heightForWidth(int width) const { return heightAt(width); }

QSize WrappingLabel::sizeHint() const {
    const QMargins margins = padding_;
    // As wide as the text on one line, then as tall as it is at that width.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(-1);  // unwrapped, whatever width the shown one has now
    const int width = static_cast<int>(std::ceil(copy->idealWidth())) + margins.left() + margins.right() + 1;
    return {width, heightAt(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
    // Any width: the text breaks inside a word when it must.
    const QMargins margins = padding_;
    const int least = fontMetrics().averageCharWidth() * 2 + margins.left() + margins.right();
    return {least, fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

}  // namespace tovra
