#pragma once
#include <QFuture>
#include <QPlainTextEdit>
#include <QWidget>

#include <atomic>
#include <memory>
#include <utility>

#include "core/Clip.h"
#include "ui/clip/PreparedText.h"

class QLabel;
class QTextDocument;

namespace tovra {

struct ClipViewContext;

// A document built off the main thread for one view. The first view to take it owns it (and
// may delete it long before the last copy of its text goes); one that no view took is deleted
// on the main thread once the last copy goes. Copies may go on any thread.
class BuiltDocument {
public:
    explicit BuiltDocument(QTextDocument* document) : document_(document) {}
    ~BuiltDocument();
    BuiltDocument(const BuiltDocument&) = delete;
    BuiltDocument& operator=(const BuiltDocument&) = delete;

    // The document, to the first caller only; the caller owns it from then on.
    QTextDocument* take() { return taken_.exchange(true) ? nullptr : document_; }
    // Which document it is, for comparing only: once taken it may be gone.
    const void* identity() const { return document_; }

private:
    QTextDocument* document_;
    std::atomic<bool> taken_{false};
};

// A text made ready for a ClipTextView: prepared and its document built (the costly part of
// showing a long text, about a microsecond a character) on any thread.
struct ShownText {
    PreparedText text;
    // Built for one view, which takes it; it lives on the main thread.
    std::shared_ptr<BuiltDocument> document;

    static ShownText build(PreparedText text);
};

// A clip's full text (the controller reads and decodes it off the main thread), prepared and
// built for a ClipTextView on the context's pool.
QFuture<ShownText> preparedFullText(ClipViewContext& context, const Clip& clip);

// A clip's text, read-only and selectable, laid out only as far as it is on screen (a plain
// text view lays out the paragraphs it shows and estimates the rest), so a text of megabytes
// costs what one screen of it costs, on every width. Under a cut text a note says how much
// shows. What the user copies out of it has the text's own line breaks, none of the view's.
// Main thread only.
class ClipTextView final : public QWidget {
    Q_OBJECT
public:
    ClipTextView(int pixelSize, bool monospaced, QWidget* parent = nullptr);

    // Replaces what is shown, from the top: with the text's built document, or one built here.
    void setText(ShownText text);
    void setText(const PreparedText& text) { setText(ShownText::build(text)); }
    // In a pane that scrolls by itself: the view is as tall as its text, at most `pixels`
    // (then the text scrolls inside). 0: it fills whatever height it is given.
    void setFittedHeight(int pixels);
    // Space around the text inside the scrolling area.
    void setPadding(const QMargins& padding);

    // The shown text as the user would copy it all; the cut note ("" when whole).
    QString text() const;
    QString cutNote() const;
    // How many paragraphs have been laid out so far (what the view has spent on layout).
    int laidOutBlocks() const;
    QPlainTextEdit& area();

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Area;
    int textHeight(int width) const;
    void placeChildren();
    int noteHeight(int width) const;

    Area* area_ = nullptr;
    QLabel* note_ = nullptr;
    bool cut_ = false;
    QMargins padding_;
    int fittedHeight_ = 0;
    mutable std::pair<int, int> measured_{-1, 0};  // a width and the text's height at it
};

}  // namespace tovra
