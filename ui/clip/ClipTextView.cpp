#include "ui/clip/ClipTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QLabel>
#include <QMimeData>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "controller/ClipboardController.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ClipViewParts.h"

namespace tovra {
namespace {

// A paragraph that continues the line before it (a long line the view shows in pieces).
constexpr int continuationState = 1;
constexpr int noteSpacing = 8;

}  // namespace

QFuture<PreparedText> preparedFullText(ClipViewContext& context, const Clip& clip) {
    return context.controller.fullText(clip).then(&context.pool,
                                                 [](std::string full) { return PreparedText::fromUtf8(full); });
}

class ClipTextView::Area final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    using QPlainTextEdit::setViewportMargins;
    using QPlainTextEdit::viewportMargins;

    // The characters from `start` to `end` as the text has them: a paragraph break the view
    // made is no line break.
    QString source(int start, int end) const {
        QString out;
        for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
             block = block.next()) {
            const int from = std::max(start, block.position()) - block.position();
            const int to = std::min(end, block.position() + block.length() - 1) - block.position();
            if (block.position() > start && block.userState() != continuationState) out += u'\n';
            if (to > from) out += QStringView(block.text()).mid(from, to - from);
        }
        return out;
    }

protected:
    QMimeData* createMimeDataFromSelection() const override {
        const QTextCursor cursor = textCursor();
        auto* data = new QMimeData;
        data->setText(source(cursor.selectionStart(), cursor.selectionEnd()));
        return data;
    }
};

ClipTextView::ClipTextView(int pixelSize, bool monospaced, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(noteSpacing);
    area_ = new Area(this);
    area_->setReadOnly(true);
    area_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    area_->setUndoRedoEnabled(false);
    area_->setContextMenuPolicy(Qt::DefaultContextMenu);
    makeQuietScrollArea(*area_);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->document()->setDocumentMargin(0);
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : area_->font();
    // The views' sizes are device-independent pixels.
    font.setPixelSize(pixelSize);
    area_->setFont(font);
    QPalette palette = area_->palette();
    palette.setColor(QPalette::Text, Theme::primaryText());
    palette.setColor(QPalette::Base, Qt::transparent);
    area_->setPalette(palette);
    column->addWidget(area_, 1);
    note_ = makeLabel(QString(), 11, QFont::Normal, secondaryColor(), false, false, this);
    note_->setWordWrap(true);
    note_->hide();
    column->addWidget(note_);
}

void ClipTextView::setText(const PreparedText& text) {
    area_->setPlainText(text.text);
    QTextDocument& document = *area_->document();
    for (const int number : text.continuations) document.findBlockByNumber(number).setUserState(continuationState);
    note_->setText(text.cutNote());
    note_->setVisible(text.cut);
    fittedForWidth_ = -1;
    refit();
}

void ClipTextView::setFittedHeight(int pixels) {
    fittedHeight_ = pixels;
    fittedForWidth_ = -1;
    if (pixels == 0) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        area_->setMinimumHeight(0);
        area_->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    refit();
}

QPlainTextEdit& ClipTextView::area() { return *area_; }

void ClipTextView::setPadding(const QMargins& padding) {
    area_->setViewportMargins(padding);
    note_->setContentsMargins(padding.left(), 0, padding.right(), padding.bottom());
}

QString ClipTextView::text() const { return area_->source(0, area_->document()->characterCount() - 1); }

QString ClipTextView::cutNote() const { return note_->isVisibleTo(this) ? note_->text() : QString(); }

int ClipTextView::laidOutBlocks() const {
    int count = 0;
    for (QTextBlock block = area_->document()->firstBlock(); block.isValid(); block = block.next()) {
        if (block.layout() && block.layout()->lineCount() > 0) ++count;
    }
    return count;
}

void ClipTextView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (fittedHeight_ > 0 && width() != fittedForWidth_) refit();
}

void ClipTextView::refit() {
    if (fittedHeight_ <= 0) return;
    fittedForWidth_ = width();
    // Only as many paragraphs as fill the height are laid out: beyond it the text scrolls.
    const QMargins padding = area_->viewportMargins();
    const int limit = std::max(1, fittedHeight_ - padding.top() - padding.bottom());
    QTextDocument& document = *area_->document();
    QAbstractTextDocumentLayout& layout = *document.documentLayout();
    qreal height = 2 * document.documentMargin();
    for (QTextBlock block = document.firstBlock(); block.isValid() && height <= limit; block = block.next()) {
        height += layout.blockBoundingRect(block).height();
    }
    const int areaHeight = std::min(limit, static_cast<int>(std::ceil(height))) + padding.top() + padding.bottom();
    area_->setFixedHeight(areaHeight);
    const int noteHeight = note_->isVisibleTo(this) ? note_->heightForWidth(width()) + noteSpacing : 0;
    setFixedHeight(areaHeight + noteHeight);
}

}  // namespace tovra
