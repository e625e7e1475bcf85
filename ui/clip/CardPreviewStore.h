#pragma once
#include <QColor>
#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QTimer>

#include <list>
#include <memory>
#include <optional>

#include "controller/WebsitePreviewCache.h"
#include "core/Clip.h"

namespace tovra {

struct ClipViewContext;
class WebsitePreviewLoader;

// The card previews' loaded state, one entry per clip id, for views that paint thousands of
// cards: a card asks for its state while it is painted, which starts its load once per
// clip and automatic-preview setting. Pictures are kept at the size cards draw them, and
// what the entries hold is bounded: in bytes (about a screenful of cards' pictures, never
// less than `minimumBytes`) and in count; the entries painted longest ago go first, and a
// card whose entry went loads again when it is painted. A lock, and the unlock after it,
// forget every entry and cancel the loads, so the cards load afresh. Main thread only.
class CardPreviewStore final : public QObject {
    Q_OBJECT
public:
    static constexpr int pictureSize = 320;
    static constexpr qint64 minimumBytes = 16LL * 1024 * 1024;
    static constexpr int maximumEntries = 1024;
    // Entries painted this recently are cards on screen: never dropped to make room.
    static constexpr int recentMs = 500;

    struct State {
        std::optional<QImage> image;  // media kinds, just large enough to cover the card's preview
        std::optional<QColor> color;
        std::optional<QString> hex;
        bool failed = false;
        std::optional<WebsitePreview> website;  // its title; the picture is in websiteImage
        std::optional<QImage> websiteImage;      // decoded and scaled to the link card's band
        std::optional<QImage> siteIcon;          // the link's website icon ("websiteIconsEnabled")
        bool previewLoading = false;
        bool previewFailed = false;
        // The picture cropped and scaled for the last area it was drawn in, so a repaint
        // only copies pixels.
        mutable QPixmap fitted;
        mutable QSize fittedFor;

        qint64 pictureBytes() const;
    };

    // `pictureSide`: twice the widest card the owner draws (its width in pixels on a doubled
    // display); pictures are kept just large enough to cover such a card's preview.
    CardPreviewStore(ClipViewContext& context, int pictureSide, QObject* parent = nullptr);
    ~CardPreviewStore() override;

    // The clip's state; starts its load when none ran for the current key. The reference
    // stays valid until control returns to the event loop.
    const State& state(const Clip& clip);
    // The state loaded so far, without starting a load or counting as painted; null when
    // none was asked for (or it was dropped since).
    const State* loaded(qint64 clipID) const;
    // The link card's "Load preview" button.
    void loadWebsite(const Clip& clip);
    // Forgets every entry (a new list).
    void clear();

    // What the entries hold now, and the bound on it.
    qint64 pictureBytes() const;
    qint64 byteBudget() const { return budget_; }
    int entryCount() const { return static_cast<int>(entries_.size()); }
    // The size media pictures are kept at (at most; smaller pictures stay as they are).
    QSize pictureCover() const { return cover_; }

signals:
    void changed(qint64 clipID);

private:
    struct Entry {
        State state;
        QString key;
        quint64 token = 0;
        // The running website load; a result is applied only while its serial is current.
        std::unique_ptr<WebsitePreviewLoader> loader;
        quint64 loaderSerial = 0;
        QFuture<std::optional<QImage>> iconFetch;  // the site icon on its way
        qint64 usedAt = 0;  // ms on clock_, when it was last painted
        std::list<qint64>::iterator used;
    };
    void load(const Clip& clip, Entry& entry);
    void stopWebsite(Entry& entry);
    static void cancelFetches(Entry& entry);
    void forgetAll();
    Entry* find(qint64 id) const;
    bool current(qint64 id, quint64 token) const;
    void touch(Entry& entry);
    // A picture arrived for the entry: makes room for it.
    void arrived(Entry& entry);
    // Drops the entries painted longest ago until the bounds hold (cards on screen stay).
    void trim();
    void erase(qint64 id);
    static qint64 screenfulBytes(QSize cover, int pictureSide);

    ClipViewContext& context_;
    int pictureSide_;
    QSize cover_;
    QSize bandCover_;  // the link card's picture band
    qint64 budget_;
    QHash<qint64, std::shared_ptr<Entry>> entries_;
    std::list<qint64> order_;  // most recently painted first
    quint64 nextToken_ = 0;
    QElapsedTimer clock_;
    QTimer trimLater_;
};

}  // namespace tovra
