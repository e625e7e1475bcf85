/*
 * Renders the gallery offscreen into an image, in one of a fixed set of named states. A request
 * builds a rig around a real gallery view, reloads its state, applies the named change and then
 * polls until previews and entry motions have settled or ten seconds have passed. Each step is a
 * continuation of the one before, and the lambdas that capture the rig keep it alive. The view is
 * destroyed before the result is delivered.
 */
#include "ui/gallery/GalleryScreenshots.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <memory>

#include "controller/Async.h"
#include "controller/ClipboardController.h"
#include "ui/chrome/WidgetRender.h"
#include "ui/clip/ClipViewText.h"
#include "ui/gallery/GalleryStrip.h"
#include "ui/gallery/GalleryView.h"
#include "ui/gallery/WidgetsBento.h"

namespace tovra {
namespace {

// Everything one picture is drawn with; dropped once the picture is taken.
struct GalleryRig {
    explicit GalleryRig(GalleryPictureServices s)
        : services(s),
          view(std::make_unique<GalleryView>(GalleryServices{s.controller, s.toasts, s.clipViews, widgetsBentoPage(s.clipViews)}, QSize(940, 348),
                                             [] {})) {
        view->setAttribute(Qt::WA_DontShowOnScreen);
    }

    GalleryPictureServices services;
    // Dropped as soon as the picture is taken, while the clip views it draws with still exist.
    std::unique_ptr<GalleryView> view;
};

// Whether the cards (or the dashboard) in sight have their pictures and every entry motion
// has settled.
bool settled(GalleryView& view) {
    if (view.entryRunning()) return false;
    if (auto* bento = qobject_cast<WidgetsBento*>(view.widgetsPage())) return bento->revealed() && bento->settled();
    GalleryStrip& strip = view.strip();
    const std::deque<Clip>& clips = strip.clips();
    // Only the first five clips are checked. A failed preview counts as settled, since waiting
    // longer would not bring its picture; groups other than picture and color have nothing to wait
    // for here.
    for (std::size_t i = 0; i < clips.size() && i < 5; ++i) {
        if (clips[i].containedSecret) continue;
        const CardPreviewStore::State& state = strip.previews().state(clips[i]);
        const auto group = ClipViewText::groupOf(clips[i].kind);
        if (group == ClipViewText::KindGroup::picture && !state.image && !state.failed) return false;
        if (group == ClipViewText::KindGroup::color && !state.color && !state.failed) return false;
    }
    return true;
}

// Files the first three loaded clips into a new collection "Work" and selects it.
QFuture<void> fileIntoWork(std::shared_ptr<GalleryRig> rig) {
    Completion<void> done;
    ClipboardController& controller = rig->services.controller;
    GalleryState& state = rig->view->state();
    // The reload has to follow the creation, because the new collection's id is read from the
    // reloaded state.
    controller.createCollection("Work").then(rig->view.get(), [rig, done, &controller, &state] {
        state.reload().then(rig->view.get(), [rig, done, &controller, &state] {
            // With no clip there would be no assignment whose end could finish the future, so it
            // is finished here with nothing selected.
            if (state.collections().empty() || state.allClips().empty()) return done.finish();
            const qint64 work = state.collections().front().id;
            // Counts the assignments still open, shared by their continuations: two loaded clips
            // give min(3, 2) = 2, and only the second to finish reloads and selects.
            auto left = std::make_shared<int>(int(std::min<std::size_t>(3, state.allClips().size())));
            for (int i = 0; i < *left; ++i) {
                controller.assign(state.allClips()[std::size_t(i)], work).then(rig->view.get(), [rig, done, left, work, &state] {
                    if (--*left > 0) return;
                    state.reload().then(rig->view.get(), [done, work, &state] {
                        state.select(GallerySelection::collection(work));
                        done.finish();
                    });
                });
            }
        });
    });
    return done.future();
}

// Names without a branch here, such as "all" and "locked", leave the loaded gallery as it is and
// get a finished future.
QFuture<void> change(std::shared_ptr<GalleryRig> rig, const QString& name) {
    GalleryState& state = rig->view->state();
    if (name == QLatin1String("widgets")) state.select(GallerySelection::widgets());
    if (name == QLatin1String("category")) {
        const std::vector<SmartCategory> active = state.activeCategories();
        if (!active.empty()) {
            // Images win over screenshots, and both over the first category. Once images is
            // chosen, a screenshots entry later in the list can't replace it.
            SmartCategory chosen = active.front();
            for (SmartCategory c : active) {
                if (c == SmartCategory::images || (c == SmartCategory::screenshots && chosen != SmartCategory::images))
                    chosen = c;
            }
            state.select(GallerySelection::category(chosen));
        }
    }
    if (name == QLatin1String("empty") && !state.allClips().empty()) {
        state.setSearch(QStringLiteral("zebra crossing"));
        return state.reload();
    }
    if (name == QLatin1String("stack")) {
        // A copy, so the loop doesn't depend on what addToStack does to the state's own list.
        const std::deque<Clip> clips = state.allClips();
        for (std::size_t i = 0; i < clips.size() && i < 6; ++i) state.addToStack(clips[i]);
    }
    if (name == QLatin1String("collection")) return fileIntoWork(rig);
    return completedFuture();
}

}  // namespace

QStringList galleryScreenshotStates() {
    return {QStringLiteral("widgets"), QStringLiteral("all"),   QStringLiteral("category"),
            QStringLiteral("collection"), QStringLiteral("empty"), QStringLiteral("stack"), QStringLiteral("locked")};
}

QFuture<QImage> renderGallery(GalleryPictureServices services, const QString& name) {
    Completion<QImage> done;
    if (!galleryScreenshotStates().contains(name)) {
        done.finish(QImage());
        return done.future();
    }
    auto rig = std::make_shared<GalleryRig>(services);
    rig->view->show();
    rig->view->state().reload().then(rig->view.get(), [rig, name, done] {
        change(rig, name).then(rig->view.get(), [rig, done] {
            // Not the view's child: deleting the timer lets go of the rig, and with it the view.
            auto* poll = new QTimer;
            // A preview that never arrives can't hold the picture back: after 10,000 ms it is
            // taken as it stands.
            auto deadline = std::make_shared<QDeadlineTimer>(10000);
            poll->setInterval(20);
            // qApp is the context rather than the view, because the slot destroys the view while
            // it runs.
            QObject::connect(poll, &QTimer::timeout, qApp, [rig, done, poll, deadline] {
                if (!settled(*rig->view) && !deadline->hasExpired()) return;
                poll->stop();
                for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
                const QImage picture = renderWidget(*rig->view);
                rig->view.reset();
                poll->deleteLater();
                // Comes last, since finishing may run the caller's continuation at once; by now
                // the timer is stopped and the view gone.
                done.finish(picture);
            });
            poll->start();
        });
    });
    return done.future();
}

}  // namespace tovra
