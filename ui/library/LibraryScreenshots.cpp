/*
 * Renders named states of the library window to images without showing it on screen. renderLibrary
 * finds the state in a fixed table, builds a window and runs a chain: reload everything, apply the
 * state's change, paint once so that pictures start loading, wait for them, then take the image
 * and let the window go. The steps continue from futures and timers, so the caller has to keep the
 * event loop running until the image arrives.
 */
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
#include "ui/onboarding/ConfirmationSheet.h"

namespace tovra {
namespace {

using Change = std::function<QFuture<void>(LibraryState&)>;

// One row of the table: the name callers ask for and the change that brings a loaded window into
// that state. The change returns a future so that one which reloads the clips can be waited for;
// the others return a finished one.
struct Shot {
    QString state;
    Change change;
    // Rendered over the demo vault (the others need a vault of their own).
    bool demo = true;
    // The picture is the bulk delete's question, asked about the selected clips.
    bool deleteSheet = false;
};

// The length of the longest run of characters without a space in `text`.
qsizetype longestWord(const std::string& text) {
    // Counts char values, so a letter stored as several UTF-8 bytes counts several times. A
    // newline ends a run as a space does: "ab cde" counts 1, 2, 0, 1, 2, 3 and gives 3.
    qsizetype longest = 0, run = 0;
    for (char c : text) {
        run = c == ' ' || c == '\n' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// The table is built on the first call and the same object is returned from then on. renderLibrary
// relies on that when it takes begin and end from separate calls.
const std::vector<Shot>& shots() {
    static const std::vector<Shot> table{
        {QStringLiteral("list"), [](LibraryState& state) {
             state.setViewMode(LibraryViewMode::list);
             return completedFuture();
         }},
        {QStringLiteral("list-multiple"), [](LibraryState& state) {
             state.setViewMode(LibraryViewMode::list);
             std::set<std::int64_t> ids;
             // With fewer than three clips listed, those there are get selected.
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
             // Handing back the reload's future makes the picture wait for the new list; a
             // finished future here could show the old one.
             return state.reloadClips();
         }},
        {QStringLiteral("empty-collection"), [](LibraryState& state) {
             // Counts on no collection having the id -1, so that the list comes back empty.
             state.setSelection(LibrarySelection::collection(-1));
             return state.reloadClips();
         }},
        {QStringLiteral("empty-app"), [](LibraryState& state) {
             state.setSelection(LibrarySelection::app("org.example.Nothing"));
             return state.reloadClips();
         }},
        {QStringLiteral("empty-kind"), [](LibraryState& state) {
             // Shows the empty state only while the vault holds no clip of this kind.
             state.setSelection(LibrarySelection::ofKind(ClipKind::svg));
             return state.reloadClips();
         }},
        // The clip with the longest word selected: its inspector stays inside its pane.
        {QStringLiteral("long-word"),
         [](LibraryState& state) {
             state.setViewMode(LibraryViewMode::list);
             const auto longest = std::max_element(state.clips().begin(), state.clips().end(), [](const Clip& a, const Clip& b) {
                 return longestWord(a.preview) < longestWord(b.preview);
             });
             // max_element returns end for an empty list, which must not be dereferenced. Among
             // equally long words the first clip wins.
             if (longest != state.clips().end()) state.setSelected({longest->id});
             return completedFuture();
         },
         false},
        {QStringLiteral("delete-sheet"),
         [](LibraryState& state) {
             state.setViewMode(LibraryViewMode::list);
             std::set<std::int64_t> ids;
             for (std::size_t i = 0; i < state.clips().size() && i < 3; ++i) ids.insert(state.clips()[i].id);
             state.setSelected(ids);
             return completedFuture();
         },
         true, true},
    };
    return table;
}

// Whether the pictures and swatches of the first clips (what the picture shows) and of the
// inspected clip have arrived.
bool picturesArrived(LibraryWindow& window) {
    // While locked there are no pictures to wait for, so the locked window is rendered without
    // running into the time limit.
    if (!window.state().controller().isUnlocked()) return true;
    using ClipViewText::KindGroup;
    // Clips that contained a secret and those of the text group are not waited for; the rest need
    // an image or a colour swatch.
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
            // A card that failed counts as arrived, since waiting longer would bring nothing.
            if (!card.failed && !(picture ? card.image.has_value() : card.color.has_value())) return false;
        } else if (window.page() == LibraryWindow::Page::list) {
            const ThumbnailLoader& thumbnail = window.thumbnails().loader(clip);
            if (!(picture ? thumbnail.image().has_value() : thumbnail.swatch().has_value())) return false;
        }
    }
    const std::optional<Clip> inspected = window.state().inspectedClip();
    // The inspector's own picture is checked separately, because the inspected clip may lie beyond
    // the first twelve. Only the list page is held up by it.
    if (window.page() == LibraryWindow::Page::list && inspected && loads(*inspected)) {
        const bool picture = ClipViewText::groupOf(inspected->kind) == KindGroup::picture;
        if (!(picture ? window.inspector().image().has_value() : window.inspector().color().has_value())) return false;
    }
    return true;
}

// Calls `then` once the pictures have arrived, or after two seconds without them (a picture
// that cannot be read never arrives).
void whenPicturesArrived(LibraryWindow& window, std::function<void()> then, int triesLeft = 100) {
    // 100 tries at 20 ms each make up the two seconds. The caller is not told which of the two
    // ended the wait.
    if (triesLeft == 0 || picturesArrived(window)) {
        then();
        return;
    }
    // The window is the timer's context, so a pending try is dropped if the window is destroyed
    // first.
    QTimer::singleShot(20, &window, [&window, then = std::move(then), triesLeft]() mutable {
        whenPicturesArrived(window, std::move(then), triesLeft - 1);
    });
}

}  // namespace

QStringList libraryScreenshotStates() {
    QStringList states;
    for (const Shot& shot : shots()) {
        // "long-word" is left out here, yet renderLibrary still accepts it by name.
        if (shot.demo) states << shot.state;
    }
    return states;
}

QFuture<QImage> renderLibrary(LibraryServices services, const QString& state, std::shared_ptr<void> holds) {
    Completion<QImage> done;
    const auto found =
        std::find_if(shots().begin(), shots().end(), [&](const Shot& shot) { return shot.state == state; });
    if (found == shots().end()) {
        // An unknown state is answered at once, before any window is built.
        done.finish(QImage());
        return done.future();
    }
    const Change change = found->change;
    const bool deleteSheet = found->deleteSheet;
    // The continuations share one holder. `then` is a std::function, whose captures must be
    // copyable, which a unique_ptr is not; the shared_ptr around it is.
    auto window = std::make_shared<std::unique_ptr<LibraryWindow>>(std::make_unique<LibraryWindow>(std::move(services)));
    LibraryWindow& shown = **window;
    // Released once the window and everything in it are gone.
    QObject::connect(&shown, &QObject::destroyed, [holds] {});
    // Has to be set before show(): the window then counts as visible and is laid out, but does not
    // appear on the screen.
    shown.setAttribute(Qt::WA_DontShowOnScreen);
    shown.resize(1040, 680);
    shown.show();
    // The window is the context here, so the continuation runs in its thread and is dropped if the
    // window goes first.
    shown.state().reloadAll().then(&shown, [window, change, deleteSheet, done] {
        change((*window)->state()).then(window->get(), [window, deleteSheet, done] {
            // Rows and labels changed just now are laid out (and painted once, which starts
            // their pictures) before the picture is taken.
            for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
            // This image is thrown away; the call is made for the painting, which starts the
            // loading that is waited for next.
            renderWidget(**window);
            whenPicturesArrived(**window, [window, deleteSheet, done] {
                for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
                if (deleteSheet) {
                    (*window)->deleteSelected();
                    ConfirmationSheet* sheet = (*window)->deleteConfirmation();
                    // The sheet is rendered before it is rejected below. If no sheet came up, the
                    // result is a null image, the same as for an unknown state.
                    done.finish(sheet ? renderWidget(*sheet) : QImage());
                    if (sheet) sheet->reject();  // asked, never answered: nothing is deleted
                } else {
                    done.finish(renderWidget(**window));
                }
                // Dropped from the event loop, not from inside its own continuation.
                window->release()->deleteLater();
            });
        });
    });
    return done.future();
}

}  // namespace tovra
