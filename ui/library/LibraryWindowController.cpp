#include "ui/library/LibraryWindowController.h"

#include <QApplication>

#include "ui/chrome/WindowPlacement.h"

namespace tovra {

LibraryWindowController::LibraryWindowController(LibraryServices services) : services_(std::move(services)) {}

LibraryWindowController::~LibraryWindowController() {
    // A quit with the window open never hides it: the frame it has now is the one to keep.
    if (window_ && window_->isVisible()) saveFrame();
}

void LibraryWindowController::show() {
    // A paste started from the library goes to the application the user came from.
    services_.controller.rememberPasteTarget();
    // Each time the window appears it reloads the clips of the chosen entry and search at
    // once, so the list fills without waiting for the sidebar's lists, and everything
    // (collections and sources once those clips are in, then the clips again). The reload
    // started last decides; while the vault's clips stay as they were, it shares the first
    // one's read. The first opening starts that read before it builds the window's widgets.
    const auto readClips = [](LibraryState& state) {
        state.setOpen(true);
        state.reloadClips();
    };
    const bool built = !window_;
    if (built) build(readClips);
    if (!window_->isVisible()) {
        if (!built) readClips(window_->state());
        window_->state().reloadAll(true);
    }
    // Also when it shows already: on a monitor that went away it would stay out of reach.
    place();
    presentWindow(*window_);
}

void LibraryWindowController::letGoWhileClosed() {
    if (window_) window_->letGoWhileClosed();
}

void LibraryWindowController::build(const std::function<void(LibraryState&)>& beforeWidgets) {
    window_ = std::make_unique<LibraryWindow>(services_, nullptr, beforeWidgets);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);  // closing only hides it
    window_->resize(defaultWidth, defaultHeight);
    const QByteArray saved = services_.settings.store().value(QLatin1String(frameKey)).toByteArray();
    placed_ = !saved.isEmpty() && window_->restoreGeometry(saved);
    // Saved only when it moved: a save syncs the settings file to disk, and a busy disk would
    // hold every closing of the window.
    QObject::connect(window_.get(), &LibraryWindow::hidden, window_.get(), [this] { saveFrame(); });
}

void LibraryWindowController::saveFrame() {
    const QByteArray frame = window_->saveGeometry();
    if (services_.settings.store().value(QLatin1String(frameKey)).toByteArray() == frame) return;
    services_.settings.setValue(QLatin1String(frameKey), frame);
}

void LibraryWindowController::place() {
    // The frame it had (or a run before kept), on the screen that shows most of it, fitted
    // into what that screen leaves free: a frame kept on a larger screen, or one that grew,
    // never reaches past the edges.
    const std::optional<QRect> kept = placed_ ? std::optional<QRect>(window_->geometry()) : std::nullopt;
    const QSize least = window_->minimumSizeHint().expandedTo(window_->minimumSize());
    fitWindow(*window_, QSize(defaultWidth, defaultHeight), least, kept);
    placed_ = true;
}

}  // namespace tovra
