#include "ui/library/LibraryScreenshots.h"

#include <QCoreApplication>
#include <QPromise>

#include <functional>
#include <memory>

#include "ui/chrome/WidgetRender.h"

namespace tovra {
namespace {

struct ScreenshotRun {
    std::unique_ptr<LibraryWindow> window;
    QString folder;
    QStringList written;
    QPromise<QStringList> promise;

    void save(const QString& name) {
        for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (saveWidgetRender(*window, path)) written << path;
    }
};

// One step: change the state, wait for the reload it starts, take the picture.
struct Step {
    QString name;
    std::function<QFuture<void>(LibraryState&)> change;
};

void runSteps(std::shared_ptr<ScreenshotRun> run, std::shared_ptr<std::vector<Step>> steps, std::size_t index) {
    if (index >= steps->size()) {
        run->promise.addResult(run->written);
        run->promise.finish();
        run->window.reset();
        return;
    }
    LibraryState& state = run->window->state();
    (*steps)[index].change(state).then(run->window.get(), [run, steps, index] {
        run->save((*steps)[index].name);
        runSteps(run, steps, index + 1);
    });
}

QFuture<void> done() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

}  // namespace

QFuture<QStringList> renderLibraryScreenshots(LibraryServices services, const QString& folder, bool includeLocked) {
    auto run = std::make_shared<ScreenshotRun>();
    run->folder = folder;
    run->promise.start();
    QFuture<QStringList> future = run->promise.future();
    ClipboardController& controller = services.controller;
    run->window = std::make_unique<LibraryWindow>(std::move(services));
    run->window->setAttribute(Qt::WA_DontShowOnScreen);
    run->window->resize(1040, 680);
    run->window->show();

    auto steps = std::make_shared<std::vector<Step>>();
    steps->push_back({QStringLiteral("library-list"), [](LibraryState& state) {
                          state.setViewMode(LibraryViewMode::list);
                          return state.reloadAll();
                      }});
    steps->push_back({QStringLiteral("library-list-multiple"), [](LibraryState& state) {
                          std::set<std::int64_t> ids;
                          for (std::size_t i = 0; i < state.clips().size() && i < 3; ++i) ids.insert(state.clips()[i].id);
                          state.setSelected(ids);
                          return done();
                      }});
    steps->push_back({QStringLiteral("library-list-no-selection"), [](LibraryState& state) {
                          state.setSelected({});
                          return done();
                      }});
    steps->push_back({QStringLiteral("library-grid"), [](LibraryState& state) {
                          state.setViewMode(LibraryViewMode::grid);
                          return done();
                      }});
    steps->push_back({QStringLiteral("library-empty-search"), [](LibraryState& state) {
                          state.setViewMode(LibraryViewMode::list);
                          state.setSearch(QStringLiteral("zebra crossing"));
                          return state.reloadClips();
                      }});
    steps->push_back({QStringLiteral("library-empty-collection"), [](LibraryState& state) {
                          state.setSearch({});
                          state.setSelection(LibrarySelection::collection(-1));
                          return state.reloadClips();
                      }});
    steps->push_back({QStringLiteral("library-empty-app"), [](LibraryState& state) {
                          state.setSelection(LibrarySelection::app("org.example.Nothing"));
                          return state.reloadClips();
                      }});
    steps->push_back({QStringLiteral("library-empty-kind"), [](LibraryState& state) {
                          state.setSelection(LibrarySelection::ofKind(ClipKind::svg));
                          return state.reloadClips();
                      }});
    if (includeLocked) {
        steps->push_back({QStringLiteral("library-locked"), [&controller](LibraryState& state) {
                              state.setSelection(LibrarySelection::all());
                              controller.lock();
                              return done();
                          }});
    }
    runSteps(run, steps, 0);
    return future;
}

}  // namespace tovra
