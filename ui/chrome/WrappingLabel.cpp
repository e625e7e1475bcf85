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
    connect(document(), &QTextDocument::contentsChanged, this, [this] { forgetMeasures(); });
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
    forgetMeasures();
    setViewportMargins(padding);
    updateGeometry();
}

void WrappingLabel::changeEvent(QEvent* event) {
    // The text edit hands a new font on to its document first.
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forgetMeasures();
        updateGeometry();
    }
}

void WrappingLabel::forgetMeasures() {
    heights_.clear();
    idealWidth_.reset();
}

int WrappingLabel::heightAt(int width) const {
    if (const auto known = heights_.find(width); known != heights_.end()) return known->second;
    const QMargins margins = padding_;
    // Laid out in a copy: the shown document keeps the width it is shown at.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(std::max(1, width - margins.left() - margins.right()));
    const int height = static_cast<int>(std::ceil(copy->size().height())) + margins.top() + margins.bottom();
    // A window dragged wider asks for a new width on every step: only the last few are kept.
    constexpr std::size_t keptWidths = 8;
    if (heights_.size() >= keptWidths) heights_.clear();
    heights_.emplace(width, height);
    return height;
}

int WrappingLabel::heightForWidth(int width) const { return heightAt(width); }

QSize WrappingLabel::sizeHint() const {
    const QMargins margins = padding_;
    // As wide as the text on one line, then as tall as it is at that width.
    if (!idealWidth_) {
        const std::unique_ptr<QTextDocument> copy(document()->clone());
        copy->setTextWidth(-1);  // unwrapped, whatever width the shown one has now
        idealWidth_ = static_cast<int>(std::ceil(copy->idealWidth()));
    }
    const int width = *idealWidth_ + margins.left() + margins.right() + 1;
    return {width, heightAt(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
    // Any width: the text breaks inside a word when it must.
    const QMargins margins = padding_;
    const int least = fontMetrics().averageCharWidth() * 2 + margins.left() + margins.right();
    return {least, fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

}  // namespace tovra
