/*
 * Puts a real launcher view, kept off the screen, into a chosen state and renders it to an image.
 * stageLauncherShot builds the view and returns it with a ready() check that also does the last
 * staging step. ShotRun polls that check from a timer, paints once, waits for a quiet spell and
 * then finishes the future. The snippets shot first makes sure there are snippets to show.
 */
#include "ui/launcher/LauncherScreenshots.h"

#include <QLineEdit>
#include <QTimer>

#include "controller/Async.h"
#include "controller/ClipboardController.h"
#include "ui/chrome/WidgetRender.h"
#include "ui/launcher/ActionPaletteOverlay.h"
#include "ui/launcher/LauncherMotion.h"
#include "ui/launcher/LauncherRows.h"
#include "ui/clip/ClipViewContext.h"

namespace tovra {

LauncherShotSetup stageLauncherShot(LauncherShot shot, ClipViewContext& views) {
    ClipboardController& controller = views.controller;
    auto view = std::make_unique<QuickPasteView>(views, QuickPasteState::Hooks{});
    QuickPasteView* raw = view.get();
    // Laid out and polished like a shown launcher, without a window on screen.
    raw->setAttribute(Qt::WA_DontShowOnScreen);
    raw->show();
    raw->appear();
    QuickPasteState& state = raw->state();
    switch (shot) {
    case LauncherShot::snippets: raw->searchField().setText(QStringLiteral(";")); break;
    default: break;
    }
    // Holds a raw pointer to the view and a reference to its state, so it must not be called once
    // the view is destroyed; moving the unique_ptr out below leaves both valid.
    auto ready = [raw, shot, &state, &controller]() -> bool {
        switch (shot) {
        case LauncherShot::empty:
        case LauncherShot::locked:
            return !controller.isUnlocked() || state.results().empty();
        case LauncherShot::snippets:
            return !state.snippets().empty();
        case LauncherShot::results:
            if (state.results().size() < 2) return false;
            // Every call that gets here moves the selection again, so polling has to stop at the
            // first true.
            state.moveSelection(+1);
            return true;
        case LauncherShot::secret:
            for (std::size_t i = 0; i < state.results().size(); ++i) {
                if (!state.results()[i].containedSecret) continue;
                // moveSelection gets an offset: with row 1 selected and the secret in row 4 it is
                // +3.
                state.moveSelection(static_cast<int>(i) - state.selection());
                return true;
            }
            return false;
        case LauncherShot::palette:
            if (state.results().empty()) return false;
            state.openPalette();
            state.movePalette(+1);
            raw->update();
            return state.showPalette();
        }
        return true;
    };
    return {std::move(view), std::move(ready)};
}

QString launcherShotState(LauncherShot shot) {
    QString name = QString::fromLatin1(launcherShotFileName(shot));
    // Cuts by length without checking the text: "launcher-results.png" loses 9 characters in front
    // and 4 at the end, which leaves "results".
    return name.mid(QStringLiteral("launcher-").size()).chopped(QStringLiteral(".png").size());
}

namespace {
constexpr int kTickMs = 20;
constexpr int kPatienceTicks = 250;  // 5 s
constexpr int kQuietTicks = 3;

// Polls the staged view until it is ready and its thumbnails stopped loading, then renders.
class ShotRun final : public QObject {
public:
    ShotRun(LauncherShot shot, ClipViewContext& views, Completion<QImage> done)
        : shot_(shot), views_(views), done_(std::move(done)) {
        connect(&timer_, &QTimer::timeout, this, &ShotRun::tick);
        timer_.setInterval(kTickMs);
    }
    void start() {
        setup_ = stageLauncherShot(shot_, views_);
        timer_.start();
    }

private:
    void tick() {
        // The limit spans getting ready and settling together: the 251st tick delivers a null
        // image even if the view is ready but still busy.
        if (++ticks_ > kPatienceTicks) return finish(QImage());
        if (!ready_) {
            if (!setup_.ready()) return;
            ready_ = true;
            renderWidget(*setup_.view);  // paints the rows once: their thumbnails start loading
            return;
        }
        // Settled: no decoding and no animation for a few ticks in a row.
        QuickPasteView& view = *setup_.view;
        const bool busy = views_.pool.activeThreadCount() > 0 || view.list().isGliding() || view.palette().isEntering() ||
                          view.crossfade().isRunning();
        // One busy tick starts the count over. A view ready on the first tick and quiet from then
        // on is rendered on the fourth, after about 80 ms.
        quiet_ = busy ? 0 : quiet_ + 1;
        if (quiet_ >= kQuietTicks) finish(renderWidget(*setup_.view));
    }
    // Runs inside the timer's own signal, so the run, which owns that timer, is deleted later from
    // the event loop.
    void finish(QImage image) {
        timer_.stop();
        done_.finish(std::move(image));
        setup_.view.reset();
        deleteLater();
    }

    LauncherShot shot_;
    ClipViewContext& views_;
    Completion<QImage> done_;
    LauncherShotSetup setup_;
    QTimer timer_;
    int ticks_ = 0;
    int quiet_ = 0;
    bool ready_ = false;
};
}  // namespace

QFuture<QImage> renderLauncherShot(LauncherShot shot, ClipViewContext& views) {
    Completion<QImage> done;
    auto* run = new ShotRun(shot, views, done);
    ClipboardController& controller = views.controller;
    if (shot != LauncherShot::snippets) {
        run->start();
        return done.future();
    }
    controller.loadSnippets().then(run, [run, &controller](std::vector<Snippet> snippets) {
        if (!snippets.empty()) return run->start();
        // The second snippet is created only after the first is done, and unwrap() flattens the
        // nested future so that start() waits for both. The tick limit counts from start(), so
        // this wait uses none of it.
        controller.createSnippet("addr", "Home address", "1 Main Street, Springfield")
            .then(run, [&controller] { return controller.createSnippet("sig", "", "Best regards,\nAda"); })
            .unwrap()
            .then(run, [run] { run->start(); });
    });
    return done.future();
}

const char* launcherShotFileName(LauncherShot shot) {
    switch (shot) {
    case LauncherShot::empty: return "launcher-empty.png";
    case LauncherShot::results: return "launcher-results.png";
    case LauncherShot::snippets: return "launcher-snippets.png";
    case LauncherShot::palette: return "launcher-palette.png";
    case LauncherShot::secret: return "launcher-secret.png";
    case LauncherShot::locked: return "launcher-locked.png";
    }
    return "launcher.png";
}

}  // namespace tovra
