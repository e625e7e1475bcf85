#include "ui/library/LibraryScreenshots.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "controller/Async.h"
#include "ui/chrome/WidgetRender.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipInspector.h"
#include "ui/clip/ClipViewText.h"
#include "ui/clip/ThumbnailLoader.h"
#include "ui/library/LibraryCardGrid.h"
#include "ui/library/LibraryThumbnails.h"

namespace tovra {
namespace {

using Change = std::function<QFuture<void>(LibraryState&)>;

const std::vector<std::pair<QString, Change>>& changes() {
    static const std::vector<std::pair<QString, Change>> table{
        {QStringLiteral("list"), [](LibraryState& state) {
             state.setViewMode(LibraryViewMode::list);
             return completedFuture();
         }},
        {QStringLiteral("list-multiple"), [](LibraryState& state) {
             state.setViewMode(LibraryViewMode::list);
             std::set<std::int64_t> ids;
             for (std::size_t i = 0; i < state.clips().size() && i < 3; ++i) ids.insert(state.clips()[i].id);
             state.setSelected(ids);
             return completedFuture();
         }},
        {QStringLiteral("list-no-selection"), [](LibraryState& state) {
             state.setViewMode(LibraryViewMode::list);
             state.setSelected({});
             return completedFuture();
         }},
        {QStringLiteral("grid"), [](LibraryState& state) {
             state.setViewMode(LibraryViewMode::grid);
             return completedFuture();
         }},
        {QStringLiteral("empty-search"), [](LibraryState& state) {
             state.setSearch(QStringLiteral("zebra crossing"));
             return state.reloadClips();
         }},
        {QStringLiteral("empty-collection"), [](LibraryState& state) {
             state.setSelection(LibrarySelection::collection(-1));
             return state.reloadClips();
         }},
        {QStringLiteral("empty-app"), [](LibraryState& state) {
             state.setSelection(LibrarySelection::app("org.example.Nothing"));
             return state.reloadClips();
         }},
        {QStringLiteral("empty-kind"), [](LibraryState& state) {
             state.setSelection(LibrarySelection::ofKind(ClipKind::svg));
             return state.reloadClips();
         }},
    };
    return table;
}

// Whether the pictures and swatches of the first clips (what the picture shows) and of the
// inspected clip have arrived.
bool picturesArrived(LibraryWindow& window) {
    if (!window.state().controller().isUnlocked()) return true;
    using ClipViewText::KindGroup;
    const auto loads = [](const Clip& clip) {
        return !clip.containedSecret && ClipViewText::groupOf(clip.kind) != KindGroup::text;
    };
    const std::vector<Clip>& clips = window.state().clips();
    for (std::size_t i = 0; i < clips.size() && i < 12; ++i) {
        const Clip& clip = clips[i];
        if (!loads(clip)) continue;
        const bool picture = ClipViewText::groupOf(clip.kind) == KindGroup::picture;
        if (window.page() == LibraryWindow::Page::grid) {
            const CardPreviewStore::State& card = window.gridView().previews().state(clip);
            if (!card.failed && !(picture ? card.image.has_value() : card.color.has_value())) return false;
        } else if (window.page() == LibraryWindow::Page::list) {
            const ThumbnailLoader& thumbnail = window.thumbnails().loader(clip);
            if (!(picture ? thumbnail.image().has_value() : thumbnail.swatch().has_value())) return false;
        }
    }
    const std::optional<Clip> inspected = window.state().inspectedClip();
    if (window.page() == LibraryWindow::Page::list && inspected && loads(*inspected)) {
        const bool picture = ClipViewText::groupOf(inspected->kind) == KindGroup::picture;
        if (!(picture ? window.inspector().image().has_value() : window.inspector().color().has_value())) return false;
    }
    return true;
}

// Calls `then` once the pictures have arrived, or after two seconds without them (a picture
// that cannot be read never arrives).
void whenPicturesArrived(LibraryWindow& window, std::function<void()> then, int triesLeft = 100) {
    if (triesLeft == 0 || picturesArrived(window)) {
        then();
        return;
    }
    QTimer::singleShot(20, &window, [&window, then = std::move(then), triesLeft]() mutable {
        whenPicturesArrived(window, std::move(then), triesLeft - 1);
    });
}

}  // namespace

QStringList libraryScreenshotStates() {
    QStringList states;
    for (const auto& entry : changes()) states << entry.first;
    return states;
}

QFuture<QImage> renderLibrary(LibraryServices services, const QString& state, std::shared_ptr<void> holds) {
    Completion<QImage> done;
    const auto found = std::find_if(changes().begin(), changes().end(),
                                    [&](const auto& entry) { return entry.first == state; });
    if (found == changes().end()) {
        done.finish(QImage());
        return done.future();
    }
    const Change change = found->second;
    auto window = std::make_shared<std::unique_ptr<LibraryWindow>>(std::make_unique<LibraryWindow>(std::move(services)));
    LibraryWindow& shown = **window;
    // Released once the window and everything in it are gone.
    QObject::connect(&shown, &QObject::destroyed, [holds] {});
    shown.setAttribute(Qt::WA_DontShowOnScreen);
    shown.resize(1040, 680);
    shown.show();
    shown.state().reloadAll().then(&shown, [window, change, done] {
        change((*window)->state()).then(window->get(), [window, done] {
            // Rows and labels changed just now are laid out (and painted once, which starts
            // their pictures) before the picture is taken.
            for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
            renderWidget(**window);
            whenPicturesArrived(**window, [window, done] {
                for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
                done.finish(renderWidget(**window));
                // Dropped from the event loop, not from inside its own continuation.
                window->release()->deleteLater();
            });
        });
    });
    return done.future();
}

}  // namespace tovra
