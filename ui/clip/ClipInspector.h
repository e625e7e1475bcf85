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
#include "ui/clip/ClipViewText.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QGridLayout;

namespace tovra {

struct ClipViewContext;
class WebsitePreviewLoader;
class SourceBadgeWidget;

// The library's detail pane for one clip: a preview card (see previewCard(): a clip that held
// a secret only ever shows "Sensitive content", so none of it is loaded), the "Information"
// list and the pin / Copy / delete bar. Showing another clip starts from empty and cancels the
// link-preview loader; every async result carries the token of the clip it was started for.
// Main thread only.
class ClipInspector final : public QWidget {
    Q_OBJECT
public:
    enum class PreviewCard { secret, link, picture, color, text, unavailable };

    ClipInspector(ClipViewContext& context, QWidget* parent = nullptr);
    ~ClipInspector() override;

    void setClip(const Clip& clip);
    const std::optional<Clip>& clip() const { return clip_; }

    // The card that fits what is loaded now: the secret's card before anything else, links
    // by kind, then a decoded picture, a parsed colour, text for every kind but pictures.
    PreviewCard previewCard() const;
    // What is shown, for tests and screenshots.
    const QString& text() const { return text_; }
    const std::optional<QImage>& image() const { return image_; }
    const std::optional<ClipColorParser::Formats>& color() const { return color_; }
    const std::optional<WebsitePreview>& website() const { return website_; }
    bool isLoadingPreview() const { return loading_; }
    bool previewFailed() const { return failed_; }
    std::vector<ClipViewText::InfoRow> informationRows() const;
    QPushButton* previewButton() const { return previewButton_; }
    QToolButton* pinButton() const { return pinButton_; }
    QPushButton* copyButton() const { return copyButton_; }
    QToolButton* deleteButton() const { return deleteButton_; }

    // Fetches the link preview (the card's button); once at a time.
    void loadWebsite();

private:
    void resetState();
    void load();
    void automaticPreviewsChanged();
    void locked();
    bool current(quint64 token) const;
    void rebuild();
    QWidget* buildPreview();
    void rebuildInformation();

    ClipViewContext& context_;
    std::optional<Clip> clip_;
    quint64 token_ = 0;

    std::optional<QImage> image_;
    QString text_;
    std::optional<ClipColorParser::Formats> color_;
    std::optional<WebsitePreview> website_;
    std::optional<QImage> websiteImage_;  // website_->imageData decoded
    std::unique_ptr<WebsitePreviewLoader> loader_;
    bool loading_ = false;
    bool failed_ = false;
    bool automaticPreviews_ = false;

    QVBoxLayout* cardLayout_ = nullptr;
    QPointer<QWidget> previewContent_;
    QPointer<QPushButton> previewButton_;
    QGridLayout* infoLayout_ = nullptr;
    SourceBadgeWidget* sourceBadge_ = nullptr;
    QLabel* sourceName_ = nullptr;
    QToolButton* pinButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
};

}  // namespace tovra
