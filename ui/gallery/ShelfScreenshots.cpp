/*
 * Turns a live surface into a QImage by rendering it again and again on a timer until a readiness
 * test passes or a deadline runs out. Both picture functions build their surface under a shared
 * pointer, hand it to the polling loop with a render and a readiness callback, and return a future
 * that the loop completes. The loop runs on timer timeouts, so the future completes only while the
 * calling thread's event loop runs. A separate helper makes up pinned clips as plain values.
 */
#include "ui/gallery/ShelfScreenshots.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "controller/Async.h"
#include "controller/ClipboardController.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/WidgetRender.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ClipViewText.h"
#include "ui/clip/ThumbnailLoader.h"
#include "ui/gallery/FloatingShelfController.h"
#include "ui/gallery/FloatingShelfList.h"
#include "ui/gallery/FloatingShelfView.h"
#include "ui/gallery/WidgetsBento.h"

namespace tovra::ShelfScreenshots {
namespace {

constexpr int kPollMs = 40;
// At one try every 40 ms this allows about 375 tries. After that the picture is taken as it
// stands, so a load that never lands gives an incomplete image rather than a future that never
// completes.
constexpr qint64 kDeadlineMs = 15000;

// Renders until `ready` holds (or the deadline passes), then finishes with one more render.
// Each render paints the surface, which starts the loads of what is in view.
void renderWhenReady(std::function<QImage()> render, std::function<bool()> ready, Completion<QImage> done,
                     std::shared_ptr<void> keep) {
    auto* timer = new QTimer;
    timer->setInterval(kPollMs);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, render, ready, done, keep]() mutable {
        // An empty `keep` marks a finished run, so a further timeout does nothing.
        if (!keep) return;
        render();
        // Asked after the render, so the test judges the loads which that render started.
        if (!ready() && clock->elapsed() < kDeadlineMs) return;
        timer->stop();
        done.finish(render());
        keep.reset();  // the surface goes now; the timer from the event loop
        timer->deleteLater();
    });
    timer->start();
}

// Whether a tile has nothing left to wait for. Without a clip, while locked, or for a clip marked
// as containing a secret, the wait ends at once; otherwise a picture needs its image and a colour
// its swatch.
bool thumbnailSettled(const ThumbnailLoader& loader, bool unlocked) {
    if (!loader.clip() || !unlocked || loader.clip()->containedSecret) return true;
    switch (ClipViewText::groupOf(loader.clip()->kind)) {
        case ClipViewText::KindGroup::picture: return loader.image().has_value();
        case ClipViewText::KindGroup::color: return loader.swatch().has_value();
        case ClipViewText::KindGroup::text: return true;
    }
    return true;
}

}  // namespace

QFuture<QImage> shelf(ClipViewContext& context, FloatingShelfLoads loads) {
    Completion<QImage> done;
    auto owner = std::make_shared<FloatingShelfController>(context, std::move(loads));
    owner->show();
    // The callbacks take raw pointers; `owner`, passed on as `keep`, holds the controller alive
    // for them.
    FloatingShelfController* shown = owner.get();
    ClipboardController* controller = &context.controller;
    // Without a panel the render gives a null image, which is also the result if the deadline
    // passes before there is one.
    renderWhenReady(
        [shown] { return shown->panel() ? renderWidget(*shown->panel()) : QImage(); },
        [shown, controller] {
            FloatingShelfView* view = shown->view();
            if (!view || !view->state().loaded()) return false;
            FloatingShelfList& list = view->list();
            if (list.entering()) return false;
            for (int row = 0; row < static_cast<int>(list.clips().size()); ++row) {
                // Ends at the first tile out of view, so a shelf of thousands costs only its
                // visible rows. This relies on the list standing at its start, where the visible
                // tiles are the first ones.
                if (!list.viewport()->rect().intersects(list.tileRect(row))) break;
                if (!thumbnailSettled(list.thumbnail(list.clips()[static_cast<std::size_t>(row)]),
                                      controller->isUnlocked())) {
                    return false;
                }
            }
            return true;
        },
        done, owner);
    return done.future();
}

QFuture<QImage> widgets(ClipViewContext& context, std::vector<Clip> allClips, std::vector<Collection> collections) {
    Completion<QImage> done;
    auto host = std::make_shared<FrostedSurface>(context.accessibility, context.windowSystem);
    host->setCornerRadius(22);
    FrostedSurface::prepareWindow(*host, host->backdrop());
    // show() still runs the layout and the show event, from which WidgetsBento starts its reveal,
    // but no window appears.
    host->setAttribute(Qt::WA_DontShowOnScreen);
    host->resize(904, 640);
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bento = new WidgetsBento(
        context, WidgetsBentoPresenter::Inputs{std::move(allClips), std::move(collections), {}, {}, {}}, host.get());
    layout->addWidget(bento);
    host->show();
    // `settled` covers the data and `revealed` the fade; without the second a section could be
    // caught half transparent.
    renderWhenReady([host] { return renderWidget(*host); }, [bento] { return bento->settled() && bento->revealed(); },
                    done, host);
    return done.future();
}

// Clip i takes text and kind i % 6, so the two arrays must keep the same order and length. The
// number in the preview counts down: a count of 3 gives #3, #2, #1. `count` must not be negative.
std::vector<Clip> manyPinned(int count) {
    static const char* const texts[] = {
        "Standup notes: ship the shelf, review the dashboard, then lunch",
        "https://example.org/articles/pinned-clips",
        "git rebase --onto main feature~3 feature",
        "Invoice 2041 \u2014 due on the 28th",
        "let total = items.reduce(0, +)",
        "https://docs.example.org/guide/clipboard",
    };
    const ClipKind kinds[] = {ClipKind::text, ClipKind::link, ClipKind::code, ClipKind::text, ClipKind::code,
                              ClipKind::link};
    std::vector<Clip> clips;
    clips.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Clip clip;
        clip.id = 1'000'000 + i;
        clip.uuid = "pinned-" + std::to_string(i);
        clip.kind = kinds[i % 6];
        clip.pinned = true;
        clip.preview = std::string(texts[i % 6]) + " #" + std::to_string(count - i);
        clips.push_back(std::move(clip));
    }
    return clips;
}

}  // namespace tovra::ShelfScreenshots
