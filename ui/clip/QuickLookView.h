#pragma once
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/Clip.h"
#include "ui/chrome/ClipColorParser.h"

class QPushButton;
class QVBoxLayout;
class QLabel;

namespace tovra {

struct ClipViewContext;
class ClipTextView;

// The Quick Look panel's content, 600 × 480: the clip's picture, colour with its four
// copyable rows, or full text above a footer of source, age and size with Close and Copy.
// A clip that held a secret is never loaded here: the "Sensitive content" card shows
// instead, while Copy and Return still act on the stored clip. Escape closes; Return pastes.
// It loads once, when it is first shown: until then (and while a picture loads) a picture
// clip shows the progress spinner and a text clip its preview text. A full text is prepared
// on the pool and replaces the preview in the same view, which lays out only what is on
// screen.
class QuickLookView final : public QWidget {
    Q_OBJECT
public:
    enum class Content { loading, picture, unavailable, color, text, secret };

    QuickLookView(ClipViewContext& context, const Clip& clip, std::function<void()> onClose,
                  std::function<void()> onPaste, QWidget* parent = nullptr);

    Content content() const;
    std::int64_t clipID() const { return clip_.id; }
    // The full text once it arrived ("" before); what the text view shows.
    const QString& displayedText() const { return text_; }
    ClipTextView* textView() const { return textView_; }
    QString footerText() const;
    // The colour rows' buttons, in order HEX, RGB, HSL, SwiftUI (present once parsed).
    QList<QPushButton*> colorRows() const;
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* closeButton() const { return closeButton_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void rebuild();
    QWidget* buildContent();
    QPushButton* colorRow(const QString& label, const QString& value, QWidget* parent);

    ClipViewContext& context_;
    Clip clip_;
    std::function<void()> onClose_;
    std::function<void()> onPaste_;
    std::optional<QImage> image_;
    std::optional<ClipColorParser::Formats> colorFormats_;
    bool failed_ = false;
    bool undecodable_ = false;  // failed on a stored picture, not on a file that is gone
    bool loadStarted_ = false;
    QString text_;

    QVBoxLayout* contentLayout_ = nullptr;
    QWidget* content_ = nullptr;
    ClipTextView* textView_ = nullptr;
    QLabel* footer_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

}  // namespace tovra
