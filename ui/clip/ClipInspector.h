#pragma once
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <optional>

#include "controller/WebsitePreviewCache.h"
#include "core/Clip.h"
#include "ui/chrome/ClipColorParser.h"
#include "ui/chrome/RepeatClickGuard.h"
#include "ui/clip/ClipTextView.h"
#include "ui/clip/ClipViewText.h"
#include "ui/clip/PreparedText.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QGridLayout;

namespace tovra {

struct ClipViewContext;
class WebsitePreviewLoader;
class SourceBadgeWidget;
class WrappingLabel;

// The library's detail pane for one clip: a preview card (see previewCard(): a clip that held
// a secret only ever shows "Sensitive content", so none of it is loaded), the "Information"
// list and the pin / Copy / delete bar. Showing another clip starts from empty and cancels the
// link-preview loader; every async result carries the token of the clip it was started for.
// The same clip again (a reload) rebuilds nothing: the card is made anew only when what it
// shows changed, and the rows change their texts in place. A text is prepared on the pool and
// shown in a view that lays out only what is on screen, as tall as the pane allows.
// Main thread only.
class ClipInspector final : public QWidget {
    Q_OBJECT
public:
    enum class PreviewCard { secret, link, picture, color, text, unavailable };

    ClipInspector(ClipViewContext& context, QWidget* parent = nullptr);
    ~ClipInspector() override;

    void setClip(const Clip& clip);
    const std::optional<Clip>& clip() const { return clip_; }
    // Drops the clip and everything shown or loading for it (a lock; a closed window letting
    // go of its memory); the next setClip loads it again.
    void forgetClip();

    // The card that fits what is loaded now: the secret's card before anything else, links
    // by kind, then a decoded picture, a parsed colour, text for every kind but pictures.
    PreviewCard previewCard() const;
    // What is shown, for tests and screenshots.
    const QString& text() const { return text_; }
    // The view of a text card (null for other cards).
    ClipTextView* textView() const { return textView_; }
    const std::optional<QImage>& image() const { return image_; }
    const std::optional<ClipColorParser::Formats>& color() const { return color_; }
    const std::optional<WebsitePreview>& website() const { return website_; }
    const std::optional<QImage>& websiteImage() const { return websiteImage_; }
    bool isLoadingPreview() const { return loading_; }
    bool previewFailed() const { return failed_; }
    std::vector<ClipViewText::InfoRow> informationRows() const;
    QPushButton* previewButton() const { return previewButton_; }
    QToolButton* pinButton() const { return pinButton_; }
    QPushButton* copyButton() const { return copyButton_; }
    QToolButton* deleteButton() const { return deleteButton_; }

    // Fetches the link preview (the card's button); once at a time.
    void loadWebsite();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the preview card is made from: a card is rebuilt only when this changes.
    struct CardInputs {
        PreviewCard card = PreviewCard::unavailable;
        ClipKind kind = ClipKind::text;
        std::string preview;
        quint64 loads = 0;  // counts what arrived or changed state (text, picture, colour, link preview)
        bool operator==(const CardInputs&) const = default;
    };

    void resetState();
    void load();
    void automaticPreviewsChanged();
    bool current(quint64 token) const;
    void rebuild();
    void changed();  // something the card shows arrived or changed state
    QWidget* buildPreview();
    void rebuildInformation();
    void fitText();
    // The full text once it arrived, the clip's preview until then.
    ShownText shownText();

    ClipViewContext& context_;
    std::optional<Clip> clip_;
    quint64 token_ = 0;
    // Held while the shown clip's picture is wanted: another clip lets it go unread.
    std::shared_ptr<const int> pictureWanted_;

    std::optional<QImage> image_;
    QString text_;
    std::optional<ShownText> prepared_;  // text_ as the text view shows it
    std::optional<ClipColorParser::Formats> color_;
    std::optional<WebsitePreview> website_;
    std::optional<QImage> websiteImage_;  // website_->imageData decoded
    std::unique_ptr<WebsitePreviewLoader> loader_;
    bool loading_ = false;
    bool failed_ = false;
    bool automaticPreviews_ = false;

    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* cardLayout_ = nullptr;
    QPointer<QWidget> previewContent_;
    std::optional<CardInputs> shownCard_;
    quint64 loads_ = 0;
    QPointer<ClipTextView> textView_;
    QPointer<QPushButton> previewButton_;
    QGridLayout* infoLayout_ = nullptr;
    struct InfoRowWidgets {
        QLabel* label;
        WrappingLabel* value;
    };
    std::vector<InfoRowWidgets> infoRows_;
    SourceBadgeWidget* sourceBadge_ = nullptr;
    WrappingLabel* sourceName_ = nullptr;
    QToolButton* pinButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    RepeatClickGuard lastDelete_;
};

}  // namespace tovra
