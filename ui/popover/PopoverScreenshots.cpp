#include "ui/popover/PopoverScreenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "controller/ClipboardController.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/WidgetRender.h"
#include "ui/popover/MenuSections.h"
#include "ui/popover/ClipListView.h"

namespace tovra::PopoverScreenshots {
namespace {

// The desktop's preferences with motion reduced: entrances, swaps and the breathing dot are
// pictured at rest rather than part-way.
class SettledMotion final : public AccessibilityPreferences {
public:
    explicit SettledMotion(AccessibilityPreferences& desktop) : desktop_(desktop) {}
    bool reduceMotion() const override { return true; }
    bool reduceTransparency() const override { return desktop_.reduceTransparency(); }
    ObserverID addObserver(std::function<void()> changed) override { return desktop_.addObserver(std::move(changed)); }
    void removeObserver(ObserverID id) override { desktop_.removeObserver(id); }

private:
    AccessibilityPreferences& desktop_;
};

// How long a picture waits for its loads before it is taken as it is.
constexpr qint64 kLoadDeadlineMs = 10000;
// Loads count as landed once nothing is pending for this many looks in a row.
constexpr int kQuietLooks = 3;

// Deletes itself once the last picture is written.
struct Run final : QObject {
    explicit Run(AccessibilityPreferences& desktop) : settled(desktop) {}

    SettledMotion settled;
    ClipboardController* controller = nullptr;
    std::unique_ptr<QWidget> window;  // holds the view and follows its size
    TovraMenuView* view = nullptr;
    QThreadPool* pool = nullptr;
    QString folder;
    std::vector<Picture> pictures;
    std::size_t next = 0;
    bool hoverStaged = false;
    bool unlockStaged = false;
    int quiet = 0;
    QElapsedTimer waited;
    QTimer poll;
    QStringList written;
    QPromise<QStringList> promise;

    bool loadsLanded() {
        const bool unlocking = unlockStaged && !controller->isUnlocked();
        const bool idle = !unlocking && !view->isReloading() && (pool == nullptr || pool->activeThreadCount() == 0);
        quiet = idle ? quiet + 1 : 0;
        return quiet >= kQuietLooks || waited.elapsed() > kLoadDeadlineMs;
    }

    void begin(const Picture& picture) {
        stage(*view, {picture.stage.searchText, picture.stage.category, std::nullopt});
        hoverStaged = false;
        unlockStaged = false;
        quiet = 0;
        waited.start();
    }

    // One look of the poll: stages, waits, renders, moves on.
    void step() {
        if (next >= pictures.size()) {
            poll.stop();
            view = nullptr;
            window.reset();
            promise.addResult(written);
            promise.finish();
            deleteLater();
            return;
        }
        if (!loadsLanded()) return;
        const Picture& picture = pictures[next];
        if (picture.stage.unlockFirst && !unlockStaged) {
            view->lockedView()->unlockButton()->click();
            unlockStaged = true;
            quiet = 0;
            return;
        }
        if (picture.stage.hoveredRow && !hoverStaged) {
            // The rows of the settled list are the ones hovered.
            stage(*view, picture.stage);
            hoverStaged = true;
            return;
        }
        if (save(*view, folder, picture.state)) written << QDir(folder).filePath(fileName(picture.state));
        if (++next < pictures.size()) begin(pictures[next]);
    }
};

}  // namespace

void stage(TovraMenuView& view, const Stage& stage) {
    view.setSearchText(stage.searchText);
    view.selectCategory(stage.category);
    const auto rows = view.list()->visibleRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i]->setHovering(stage.hoveredRow && static_cast<std::size_t>(*stage.hoveredRow) == i);
    }
}

QImage render(TovraMenuView& view) {
    // Layout requests and replaced widgets wait for the event loop; a picture taken right
    // after a state change must not show the state before it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return renderWidget(*view.window());
}

QString fileName(const QString& state) { return QStringLiteral("popover-%1.png").arg(state); }

bool save(TovraMenuView& view, const QString& folder, const QString& state) {
    const QString path = QDir(folder).filePath(fileName(state));
    if (!QDir().mkpath(folder)) return false;
    return render(view).save(path, "PNG");
}

QFuture<QStringList> renderPictures(MenuViewServices services, const QString& folder, std::vector<Picture> pictures,
                                    QThreadPool* thumbnailPool) {
    auto* run = new Run(services.preferences);
    run->pool = thumbnailPool;
    run->folder = folder;
    run->pictures = std::move(pictures);
    run->promise.start();
    QFuture<QStringList> future = run->promise.future();
    run->controller = &services.controller;
    run->window = std::make_unique<QWidget>();
    FrostedSurface::prepareWindow(*run->window, currentBackdrop(services.preferences, services.windowSystem));
    auto* layout = new QVBoxLayout(run->window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    run->view = new TovraMenuView(MenuViewServices{services.controller, run->settled, services.windowSystem,
                                                   services.clock, std::move(services.thumbnails),
                                                   std::move(services.query)},
                                  PopoverActions{}, TovraMenuView::defaultWidth, TovraMenuView::defaultInset,
                                  run->window.get());
    layout->addWidget(run->view);
    run->window->setAttribute(Qt::WA_DontShowOnScreen);
    run->window->show();
    if (!run->pictures.empty()) run->begin(run->pictures.front());
    run->poll.setInterval(10);
    QObject::connect(&run->poll, &QTimer::timeout, run, [run] { run->step(); });
    run->poll.start();
    return future;
}

}  // namespace tovra::PopoverScreenshots
