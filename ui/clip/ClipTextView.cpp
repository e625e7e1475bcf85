#include "ui/clip/ClipTextView.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "controller/ClipboardController.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ClipViewPieces.h"

namespace tovra {
namespace {

// A paragraph that continues the line before it (a long line the view shows in pieces).
constexpr int continuationState = 1;
constexpr int noteSpacing = 8;

}  // namespace

ShownText ShownText::build(PreparedText text) {
    // Text documents may be built on any thread; the view's layout is attached on the main
    // thread when a view takes it.
    auto* document = new QTextDocument;
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setPlainText(text.text);
    for (const int number : text.continuations) document->findBlockByNumber(number).setUserState(continuationState);
    // A plain text view that takes a document gives each of its paragraphs a text layout (empty
    // until the paragraph shows). Made here, those thousands of allocations are no wait on the
    // main thread, where the attach is then a walk over the paragraphs.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) block.layout();
    document->moveToThread(QCoreApplication::instance()->thread());
    return {std::move(text), std::make_shared<BuiltDocument>(document)};
}

BuiltDocument::~BuiltDocument() {
    if (!taken_.exchange(true)) document_->deleteLater();
}

QFuture<ShownText> preparedFullText(ClipViewContext& context, const Clip& clip) {
    return context.controller.fullText(clip).then(
        &context.pool, [](std::string full) { return ShownText::build(PreparedText::fromUtf8(full)); });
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
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    area_ = new Area(this);
    area_->setReadOnly(true);
    // Selected with the pointer (Ctrl+C and Ctrl+A work as well); the keys scroll, with no caret.
    area_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    area_->setFocusPolicy(Qt::ClickFocus);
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
    note_ = makeLabel(QString(), 11, QFont::Normal, secondaryColor(), false, false, this);
    note_->setWordWrap(true);
    note_->hide();
}

void ClipTextView::setText(ShownText shown) {
    QTextDocument* document = shown.document ? shown.document->take() : nullptr;
    if (document == nullptr) {
        shown = ShownText::build(shown.text);  // none, or another view's
        document = shown.document->take();
    }
    // The view's first document belongs to its text control, which deletes it on the switch.
    QPointer<QTextDocument> previous = area_->document();
    document->setParent(area_);
    document->setDefaultFont(area_->font());
    area_->setDocument(document);
    if (previous && previous != document && previous->parent() == area_) delete previous.data();
    cut_ = shown.text.cut;
    note_->setText(shown.text.cutNote());
    note_->setVisible(cut_);
    // Under a cut text the note takes the bottom padding, a little below the text.
    area_->setViewportMargins(padding_.left(), padding_.top(), padding_.right(), cut_ ? 0 : padding_.bottom());
    measured_ = {-1, 0};
    updateGeometry();
    placeChildren();
}

void ClipTextView::setFittedHeight(int pixels) {
    if (pixels == fittedHeight_) return;
    fittedHeight_ = pixels;
    measured_ = {-1, 0};
    QSizePolicy policy = pixels > 0 ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed)
                                    : QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(pixels > 0);
    setSizePolicy(policy);
    updateGeometry();
}

QPlainTextEdit& ClipTextView::area() { return *area_; }

void ClipTextView::setPadding(const QMargins& padding) {
    padding_ = padding;
    area_->setViewportMargins(padding.left(), padding.top(), padding.right(), cut_ ? 0 : padding.bottom());
    measured_ = {-1, 0};
    updateGeometry();
}

QString ClipTextView::text() const { return area_->source(0, area_->document()->characterCount() - 1); }

QString ClipTextView::cutNote() const { return cut_ ? note_->text() : QString(); }

int ClipTextView::laidOutBlocks() const {
    int count = 0;
    for (QTextBlock block = area_->document()->firstBlock(); block.isValid(); block = block.next()) {
        if (block.layout() && block.layout()->lineCount() > 0) ++count;
    }
    return count;
}

bool ClipTextView::hasHeightForWidth() const { return fittedHeight_ > 0; }

int ClipTextView::heightForWidth(int width) const {
    if (fittedHeight_ <= 0) return QWidget::heightForWidth(width);
    if (measured_.first != width) measured_ = {width, textHeight(width)};
    return measured_.second + (cut_ ? noteSpacing + noteHeight(width) + padding_.bottom() : 0);
}

QSize ClipTextView::sizeHint() const {
    const QSize hint = area_->sizeHint();
    return fittedHeight_ > 0 ? QSize(hint.width(), heightForWidth(width())) : hint;
}

QSize ClipTextView::minimumSizeHint() const { return fittedHeight_ > 0 ? sizeHint() : QSize(40, 40); }

void ClipTextView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
    // A layout that does not ask heights by width takes the size hint, worked out at the width
    // the view had: at a new width its text may need more lines (or fewer), so it is asked again.
    if (fittedHeight_ > 0 && event->size().width() != event->oldSize().width()) updateGeometry();
}

void ClipTextView::placeChildren() {
    // The text above, the note (when cut) below it.
    const int note = cut_ ? noteHeight(width()) : 0;
    const int below = cut_ ? noteSpacing + note + padding_.bottom() : 0;
    area_->setGeometry(0, 0, width(), std::max(0, height() - below));
    note_->setGeometry(padding_.left(), height() - padding_.bottom() - note,
                       std::max(0, width() - padding_.left() - padding_.right()), note);
}

int ClipTextView::noteHeight(int width) const {
    return note_->heightForWidth(std::max(1, width - padding_.left() - padding_.right()));
}

int ClipTextView::textHeight(int width) const {
    // As the view lays its paragraphs out, but only as many as fill the height: beyond it the
    // text scrolls (and the view lays out only what it shows).
    const QMargins padding = area_->viewportMargins();
    const int limit = std::max(1, fittedHeight_ - padding.top() - padding.bottom());
    const QTextDocument& document = *area_->document();
    const qreal margin = document.documentMargin();
    const qreal lineWidth = std::max<qreal>(1, width - padding.left() - padding.right() - 2 * margin);
    qreal height = 2 * margin;
    for (QTextBlock block = document.firstBlock(); block.isValid() && height <= limit; block = block.next()) {
        QTextLayout layout(block.text(), document.defaultFont());
        layout.setTextOption(document.defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            height += line.height();
            if (line.leading() < 0) height += std::ceil(line.leading());
        }
        layout.endLayout();
    }
    // The view counts a line as shown when it ends a pixel above the bottom edge.
    return std::min(limit, static_cast<int>(std::ceil(height)) + 1) + padding.top() + padding.bottom();
}

}  // namespace tovra
