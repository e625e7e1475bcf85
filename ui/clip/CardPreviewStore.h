#pragma once
#include <QCache>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>

#include <memory>
#include <optional>

#include "controller/WebsitePreviewCache.h"
#include "core/Clip.h"

namespace tovra {

struct ClipViewContext;
class WebsitePreviewLoader;

// The card previews' loaded state, one entry per clip id, for views that paint thousands of
// cards: a card asks for its state while it is painted, which starts its load once per
// clip and automatic-preview setting; pictures are kept scaled to the card and in a cache
// bounded by pixels (an evicted picture loads again when its card is painted). A lock clears
// pictures and website previews and cancels the preview loads. Main thread only.
class CardPreviewStore final : public QObject {
    Q_OBJECT
public:
    static constexpr int pictureSize = 320;

    struct State {
        std::optional<QImage> image;  // media kinds, scaled for the card
        std::optional<QColor> color;
        std::optional<QString> hex;
        bool failed = false;
        std::optional<WebsitePreview> website;
        std::optional<QImage> websiteImage;  // decoded once from website->imageData
        std::optional<QImage> siteIcon;      // the link's website icon ("websiteIconsEnabled")
        bool previewLoading = false;
        bool previewFailed = false;
        // The picture cropped and scaled for the last area it was drawn in, so a repaint
        // only copies pixels.
        mutable QPixmap fitted;
        mutable QSize fittedFor;
    };

    // `pictureSide`: the longest side pictures are kept at (the card's size in pixels).
    CardPreviewStore(ClipViewContext& context, int pictureSide, QObject* parent = nullptr);
    ~CardPreviewStore() override;

    // The clip's state; starts its load when none ran for the current key.
    const State& state(const Clip& clip);
    // The link card's "Load preview" button.
    void loadWebsite(const Clip& clip);
    // Forgets every entry (a new list).
    void clear();

signals:
    void changed(qint64 clipID);

private:
    struct Entry {
        State state;
        QString key;
        quint64 token = 0;
        std::unique_ptr<WebsitePreviewLoader> loader;
        bool imageLoaded = false;
    };
    void load(const Clip& clip, Entry& entry);
    void locked();
    bool current(qint64 id, quint64 token) const;

    ClipViewContext& context_;
    int pictureSide_;
    QHash<qint64, std::shared_ptr<Entry>> entries_;
    QCache<qint64, QImage> pictures_;
    quint64 nextToken_ = 0;
};

}  // namespace tovra
