/*
 * Builds clip views as widgets paired with a ready() test, and renders a queue of them to PNG
 * files from the event loop. renderAll turns its groups into named factories through picturesOf
 * and hands them to a Batch, which makes one widget, polls its ready(), saves it and drops it
 * before making the next. Where a ready() lambda captures a raw pointer, it points into the widget
 * of the same ClipViewShot, so it may be called only while that shot still owns the widget.
 * fileNames repeats the names picturesOf gives, so the two have to change together.
 */
#include "ui/clip/ClipViewScreenshots.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <deque>

#include "controller/ClipboardController.h"
#include "controller/Async.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/WidgetRender.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipCard.h"
#include "ui/clip/ClipInspector.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ClipViewText.h"
#include "ui/clip/QuickLookView.h"
#include "ui/clip/SourceBadge.h"

namespace tovra::ClipViewScreenshots {
namespace {

// Replaces just the Window role in a copy of the palette, so the other roles keep their colours.
// Autofill makes Qt paint that role before paintEvent runs, which is why the rows below draw no
// background themselves.
void darkBackground(QWidget& widget) {
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Theme::windowBackground());
    widget.setPalette(palette);
}

// Whether a picture-kind load has had its answer (an image or a failure).
bool settledThumbnail(const ThumbnailLoader& loader) {
    // Dereferenced without a check, so the loader must already have its clip.
    const Clip& clip = *loader.clip();
    // Settled whatever the kind, so such a clip never holds up a picture waiting for an image or
    // swatch.
    if (clip.containedSecret) return true;
    switch (ClipViewText::groupOf(clip.kind)) {
    case ClipViewText::KindGroup::picture: return loader.image().has_value();
    case ClipViewText::KindGroup::color: return loader.swatch().has_value();
    case ClipViewText::KindGroup::text: return true;
    }
    return true;
}

// Whether every card preview's picture or colour load has had its answer.
bool settledCards(ClipViewContext& context, CardPreviewStore& store, const std::vector<Clip>& clips) {
    // While locked the answer is yes without asking the store, so the strip is rendered as it
    // stands instead of running into the caller's deadline.
    if (!context.controller.isUnlocked()) return true;
    for (const Clip& clip : clips) {
        // A failure counts as an answer just as a result does, and text cards are not waited for.
        // The first clip still pending ends the pass.
        const CardPreviewStore::State& state = store.state(clip);
        const auto group = ClipViewText::groupOf(clip.kind);
        if (group == ClipViewText::KindGroup::picture && !state.image && !state.failed) return false;
        if (group == ClipViewText::KindGroup::color && !state.color && !state.failed) return false;
    }
    return true;
}

// A row of cards (whole, or only their previews) over one preview store.
class CardRow final : public QWidget {
public:
    // `previewsOnly`: each card's upper part alone, with the card's rounded corners.
    CardRow(ClipViewContext& context, std::vector<Clip> clips, bool previewsOnly)
        : context_(context), clips_(std::move(clips)), previewsOnly_(previewsOnly), store_(context, 464) {
        darkBackground(*this);
        // A gap of 14 goes before each card and after the last, and above and below the row. Two
        // whole cards give a widget of 2 * width + 42 by 196 + 28 = 224.
        const qreal height = previewsOnly_ ? 196 - ClipCard::metaHeight : 196;
        setFixedSize(static_cast<int>(clips_.size() * (ClipCard::width + 14) + 14), static_cast<int>(height) + 28);
        // Answers can arrive after a paint, so both signals schedule another one; qOverload picks
        // the update() that takes no arguments.
        connect(&store_, &CardPreviewStore::changed, this, qOverload<>(&QWidget::update));
        connect(&context_.appIcons, &AppIconCache::iconFound, this, qOverload<>(&QWidget::update));
    }
    // Asks the same store paintEvent draws from, so once this is true a repaint has every answer
    // at hand.
    bool ready() { return settledCards(context_, store_, clips_); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        qreal x = 14;
        for (std::size_t i = 0; i < clips_.size(); ++i) {
            const Clip& clip = clips_[i];
            if (previewsOnly_) {
                const QRectF area(x, 14, ClipCard::width, 196 - ClipCard::metaHeight);
                QPainterPath rounded;
                rounded.addRoundedRect(area, ClipCard::cornerRadius, ClipCard::cornerRadius);
                // paintPreview gets a plain rectangle, so the clip path is what rounds the
                // corners. Save and restore keep that clip, and other painter state changed on the
                // way, from reaching the next card.
                painter.save();
                painter.setClipPath(rounded);
                ClipCard::paintPreview(painter, area, context_, clip, store_.state(clip));
                painter.restore();
            } else {
                ClipCard::Look look;
                look.hover = i == 0 ? 1 : 0;  // the first one hovered
                ClipCard::paint(painter, QRectF(x, 14, ClipCard::width, 196), context_, clip, store_.state(clip), look);
            }
            x += ClipCard::width + 14;
        }
    }

private:
    ClipViewContext& context_;
    std::vector<Clip> clips_;
    bool previewsOnly_;
    CardPreviewStore store_;
};

// Each clip's source badge at each size, in a row.
class BadgeRow final : public QWidget {
public:
    BadgeRow(ClipViewContext& context, std::vector<Clip> clips, std::vector<int> sizes)
        : context_(context), clips_(std::move(clips)), sizes_(std::move(sizes)) {
        darkBackground(*this);
        // Starts with the left margin, then each badge adds its size and the gap after it. One
        // clip at 18, 26 and 40 gives 12 + 30 + 38 + 52 = 132 wide and 40 + 24 = 64 high.
        int width = 12;
        int height = 0;
        for (std::size_t i = 0; i < clips_.size(); ++i) {
            for (int size : sizes_) {
                width += size + 12;
                height = std::max(height, size);
            }
        }
        // The minimum of 48 gives the widget a paintable area even when there are no clips or
        // sizes.
        setFixedSize(std::max(width, 48), std::max(height + 24, 48));
        connect(&context_.appIcons, &AppIconCache::iconFound, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        qreal x = 12;
        for (const Clip& clip : clips_) {
            for (int size : sizes_) {
                // Centres each size on the row's middle: in a row 64 high, a badge of 18 starts at
                // (64 - 18) / 2 = 23.
                SourceBadge::paint(painter, QRectF(x, (height() - size) / 2.0, size, size), context_.appIcons, clip);
                x += size + 12;
            }
        }
    }

private:
    ClipViewContext& context_;
    std::vector<Clip> clips_;
    std::vector<int> sizes_;
};

}  // namespace

ClipViewShot thumbnails(ClipViewContext& context, const std::vector<Clip>& clips, const std::vector<int>& sizes) {
    auto host = std::make_unique<QWidget>();
    darkBackground(*host);
    auto* row = new QHBoxLayout(host.get());
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // Not owned here: the thumbnails are children of host. The lambda below takes its own copy of
    // this list.
    std::vector<ClipThumbnail*> views;
    for (const Clip& clip : clips) {
        for (int size : sizes) {
            auto* view = new ClipThumbnail(context, clip, size, host.get());
            // The alignment keeps each thumbnail at its own height instead of stretching it to the
            // tallest in the row.
            row->addWidget(view, 0, Qt::AlignVCenter);
            views.push_back(view);
        }
    }
    // Nothing here shows the host, so its size has to be taken from the layout explicitly.
    host->adjustSize();
    // With no clips or sizes the list is empty and all_of is true, so the shot is ready at once.
    return {std::move(host), [views] {
                return std::all_of(views.begin(), views.end(),
                                   [](ClipThumbnail* view) { return settledThumbnail(view->loader()); });
            }};
}

ClipViewShot inspector(ClipViewContext& context, const Clip& clip) {
    auto pane = std::make_unique<ClipInspector>(context);
    darkBackground(*pane);
    pane->resize(380, 640);
    pane->setClip(clip);
    // Read before the move below, after which pane is null; the other builders do the same.
    ClipInspector* view = pane.get();
    return {std::move(pane), [view] {
                const auto card = view->previewCard();
                const Clip& c = *view->clip();
                // Links belong to the text group, so without this test they would wait for text()
                // to be filled.
                if (c.containedSecret || c.kind == ClipKind::link) return true;
                switch (ClipViewText::groupOf(c.kind)) {
                // Waits until the pane has switched to the matching preview card; any other card
                // keeps it waiting up to the caller's deadline.
                case ClipViewText::KindGroup::picture: return card == ClipInspector::PreviewCard::picture;
                case ClipViewText::KindGroup::color: return card == ClipInspector::PreviewCard::color;
                case ClipViewText::KindGroup::text: return !view->text().isEmpty();
                }
                return true;
            }};
}

ClipViewShot quickLook(ClipViewContext& context, const Clip& clip) {
    auto view = std::make_unique<QuickLookView>(context, clip, [] {}, [] {});
    // Areas the view leaves unpainted stay transparent in the picture instead of getting the
    // window colour.
    view->setAttribute(Qt::WA_TranslucentBackground);
    // It loads once shown (offscreen: nowhere to be seen).
    view->show();
    QuickLookView* shown = view.get();
    return {std::move(view), [shown] {
                // For colour and text the content kind alone is not enough: the rows or the text
                // must be there too. Other kinds besides loading are ready as soon as they are
                // reported.
                switch (shown->content()) {
                case QuickLookView::Content::loading: return false;
                case QuickLookView::Content::color: return !shown->colorRows().isEmpty();
                case QuickLookView::Content::text: return !shown->displayedText().isEmpty();
                default: return true;
                }
            }};
}

ClipViewShot quickLookLoading(ClipViewContext& context, const Clip& clip) {
    // Never shown, so it never starts its load.
    auto view = std::make_unique<QuickLookView>(context, clip, [] {}, [] {});
    view->setAttribute(Qt::WA_TranslucentBackground);
    // Ready at once, so the batch renders it on the first poll.
    return {std::move(view), [] { return true; }};
}

ClipViewShot cards(ClipViewContext& context, const std::vector<Clip>& clips) {
    auto row = std::make_unique<CardRow>(context, clips, false);
    CardRow* shown = row.get();
    return {std::move(row), [shown] { return shown->ready(); }};
}

ClipViewShot cardPreviews(ClipViewContext& context, const std::vector<Clip>& clips) {
    auto row = std::make_unique<CardRow>(context, clips, true);
    CardRow* shown = row.get();
    return {std::move(row), [shown] { return shown->ready(); }};
}

ClipViewShot badges(ClipViewContext& context, const std::vector<Clip>& clips, const std::vector<int>& sizes) {
    // Icon lookups are not waited for; the picture shows whatever badge is painted at that moment.
    return {std::make_unique<BadgeRow>(context, clips, sizes), [] { return true; }};
}

namespace {

// The name has no extension; Batch adds it. The view is a factory rather than a widget, so queuing
// many pictures builds none of them yet.
struct Picture {
    QString name;
    std::function<ClipViewShot()> make;
};

// The group whose Quick Look is also pictured while it loads.
const QString loadingGroup = QStringLiteral("image");

// The factories run after this call has returned, so each copies the clip, while the context is
// captured by reference and has to stay alive until the batch ends.
std::vector<Picture> picturesOf(ClipViewContext& context, const QString& group, const Clip& clip) {
    std::vector<Picture> pictures{
        {QStringLiteral("thumbnail-") + group, [&context, clip] { return thumbnails(context, {clip}, {18, 36, 64}); }},
        {QStringLiteral("thumbnail-badge-") + group, [&context, clip] { return badges(context, {clip}, {18, 26, 40}); }},
        // Hovered, then at rest.
        {QStringLiteral("card-") + group, [&context, clip] { return cards(context, {clip, clip}); }},
        {QStringLiteral("card-preview-") + group, [&context, clip] { return cardPreviews(context, {clip}); }},
        {QStringLiteral("inspector-") + group, [&context, clip] { return inspector(context, clip); }},
        {QStringLiteral("quicklook-") + group, [&context, clip] { return quickLook(context, clip); }},
    };
    if (group == loadingGroup) {
        // This name carries no group, so only one group may add it or the files would overwrite
        // each other.
        pictures.push_back({QStringLiteral("quicklook-loading"), [&context, clip] { return quickLookLoading(context, clip); }});
    }
    return pictures;
}

// Renders the queued pictures one at a time, polling each one's loads.
class Batch : public std::enable_shared_from_this<Batch> {
public:
    Batch(QString folder, std::deque<Picture> pictures) : folder_(std::move(folder)), pictures_(std::move(pictures)) {}
    QFuture<QStringList> future() const { return done_.future(); }

    // Starts the next picture, or finishes the future once the queue is empty. That is the only
    // place where the future is finished.
    void next() {
        if (pictures_.empty()) {
            done_.finish(written_);
            return;
        }
        current_ = pictures_.front();
        pictures_.pop_front();
        shot_ = current_.make();
        // Set after the view is built, so a slow construction does not use up the ten seconds
        // meant for its loads.
        deadline_ = QDeadlineTimer(10000);
        poll();
    }

private:
    void poll() {
        // Each scheduled timer holds this reference, which is what keeps the batch alive after
        // renderAll has returned. When the queue is empty no timer is set and the batch goes away.
        auto self = shared_from_this();
        // Once the deadline has passed the picture is rendered anyway, in whatever state it has
        // reached.
        if (!shot_.ready() && !deadline_.hasExpired()) {
            QTimer::singleShot(10, qApp, [self] { self->poll(); });
            return;
        }
        // Layout requests and other events queued by the loads are delivered before rendering,
        // otherwise the picture could show the arrangement from before they landed. The repeats
        // give work posted in response a turn too.
        for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
        const QString path = QDir(folder_).filePath(current_.name + QStringLiteral(".png"));
        // A picture that could not be saved is left out, so the result can be shorter than the
        // list of expected names.
        if (saveWidgetRender(*shot_.widget, path)) written_ << path;
        // Destroys the widget now, so views of two pictures never exist side by side.
        shot_ = {};
        // Goes through the event loop instead of calling next() directly, since next() calls
        // poll() and a long queue of ready pictures would nest deeper with each one.
        QTimer::singleShot(0, qApp, [self] { self->next(); });
    }

    QString folder_;
    std::deque<Picture> pictures_;
    Picture current_;
    ClipViewShot shot_;
    QDeadlineTimer deadline_;
    QStringList written_;
    Completion<QStringList> done_;
};

}  // namespace

// "text" gives six names, from "thumbnail-text.png" to "quicklook-text.png"; "image" gives a
// seventh for the loading state.
QStringList fileNames(const QString& group) {
    QStringList names;
    for (const char* view : {"thumbnail-", "thumbnail-badge-", "card-", "card-preview-", "inspector-", "quicklook-"}) {
        names << QLatin1String(view) + group + QStringLiteral(".png");
    }
    if (group == loadingGroup) names << QStringLiteral("quicklook-loading.png");
    return names;
}

QFuture<QStringList> renderAll(ClipViewContext& context, const std::vector<std::pair<QString, Clip>>& groups,
                               const QString& folder) {
    std::deque<Picture> pictures;
    for (const auto& [group, clip] : groups) {
        // The returned vector lives as long as the loop, so its pictures can be moved out. Groups
        // stay in the caller's order.
        for (Picture& picture : picturesOf(context, group, clip)) pictures.push_back(std::move(picture));
    }
    // Has to be owned by a shared_ptr before next() runs, because poll() calls shared_from_this().
    auto batch = std::make_shared<Batch>(folder, std::move(pictures));
    QFuture<QStringList> future = batch->future();
    // Builds the first picture and polls it once within this call; later ones come from timers.
    // With no groups the future is already finished on return.
    batch->next();
    return future;
}

}  // namespace tovra::ClipViewScreenshots
