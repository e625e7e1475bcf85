#include "ui/clip/ClipViewScreenshots.h"

#include <QHBoxLayout>
#include <QPainter>

#include "controller/ClipboardController.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipCard.h"
#include "ui/clip/ClipInspector.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ClipViewText.h"
#include "ui/clip/QuickLookView.h"

namespace tovra::ClipViewScreenshots {
namespace {

void darkBackground(QWidget& widget) {
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Theme::windowBackground());
    widget.setPalette(palette);
}

// Whether a picture-kind load has had its answer (an image or a failure).
bool settledThumbnail(const ThumbnailLoader& loader) {
    const Clip& clip = *loader.clip();
    if (clip.containedSecret) return true;
    switch (ClipViewText::groupOf(clip.kind)) {
    case ClipViewText::KindGroup::picture: return loader.image().has_value();
    case ClipViewText::KindGroup::color: return loader.swatch().has_value();
    case ClipViewText::KindGroup::text: return true;
    }
    return true;
}

// Paints a row of cards.
class CardRow final : public QWidget {
public:
    CardRow(ClipViewContext& context, std::vector<Clip> clips)
        : context_(context), clips_(std::move(clips)), store_(context, 464) {
        darkBackground(*this);
        setFixedSize(static_cast<int>(clips_.size() * (ClipCard::width + 14) + 14), 196 + 28);
        connect(&store_, &CardPreviewStore::changed, this, qOverload<>(&QWidget::update));
        connect(&context_.appIcons, &AppIconCache::iconFound, this, qOverload<>(&QWidget::update));
    }
    bool ready() {
        if (!context_.controller.isUnlocked()) return true;
        for (const Clip& clip : clips_) {
            const CardPreviewStore::State& state = store_.state(clip);
            const auto group = ClipViewText::groupOf(clip.kind);
            if (group == ClipViewText::KindGroup::picture && !state.image && !state.failed) return false;
            if (group == ClipViewText::KindGroup::color && !state.color && !state.failed) return false;
        }
        return true;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        qreal x = 14;
        for (std::size_t i = 0; i < clips_.size(); ++i) {
            ClipCard::Look look;
            look.hovering = i == 0;
            ClipCard::paint(painter, QRectF(x, 14, ClipCard::width, 196), context_, clips_[i], store_.state(clips_[i]),
                            look);
            x += ClipCard::width + 14;
        }
    }

private:
    ClipViewContext& context_;
    std::vector<Clip> clips_;
    CardPreviewStore store_;
};

}  // namespace

ClipViewShot thumbnails(ClipViewContext& context, const std::vector<Clip>& clips) {
    auto host = std::make_unique<QWidget>();
    darkBackground(*host);
    auto* row = new QHBoxLayout(host.get());
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    std::vector<ClipThumbnail*> views;
    for (const Clip& clip : clips) {
        auto* view = new ClipThumbnail(context, clip, 36, host.get());
        row->addWidget(view);
        views.push_back(view);
    }
    host->adjustSize();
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
    ClipInspector* view = pane.get();
    return {std::move(pane), [view] {
                const auto rule = view->previewRule();
                const Clip& c = *view->clip();
                if (c.containedSecret || c.kind == ClipKind::link) return true;
                switch (ClipViewText::groupOf(c.kind)) {
                case ClipViewText::KindGroup::picture: return rule == ClipInspector::PreviewRule::picture;
                case ClipViewText::KindGroup::color: return rule == ClipInspector::PreviewRule::color;
                case ClipViewText::KindGroup::text: return !view->text().isEmpty();
                }
                return true;
            }};
}

ClipViewShot quickLook(ClipViewContext& context, const Clip& clip) {
    auto view = std::make_unique<QuickLookView>(context, clip, [] {}, [] {});
    view->setAttribute(Qt::WA_TranslucentBackground);
    QuickLookView* shown = view.get();
    return {std::move(view), [shown] {
                switch (shown->content()) {
                case QuickLookView::Content::loading: return false;
                case QuickLookView::Content::color: return !shown->colorRows().isEmpty();
                case QuickLookView::Content::text: return !shown->displayedText().isEmpty();
                default: return true;
                }
            }};
}

ClipViewShot cards(ClipViewContext& context, const std::vector<Clip>& clips) {
    auto row = std::make_unique<CardRow>(context, clips);
    CardRow* shown = row.get();
    return {std::move(row), [shown] { return shown->ready(); }};
}

}  // namespace tovra::ClipViewScreenshots
