#include "ui/library/LibraryScreenshots.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "controller/Async.h"
#include "ui/chrome/WidgetRender.h"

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
            // Rows and labels changed just now are laid out before the picture is taken.
            for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
            done.finish(renderWidget(**window));
            // Dropped from the event loop, not from inside its own continuation.
            window->release()->deleteLater();
        });
    });
    return done.future();
}

}  // namespace tovra
