#include "ui/library/LibraryWindowController.h"

#include <QApplication>
#include <QScreen>

namespace tovra {

LibraryWindowController::LibraryWindowController(LibraryServices services) : services_(std::move(services)) {}

LibraryWindowController::~LibraryWindowController() = default;

void LibraryWindowController::show() {
    // A paste started from the library goes to the application the user came from.
    services_.controller.rememberPasteTarget();
    if (!window_) build();
    if (!window_->isVisible()) {
        // Each time the window appears it reloads the clips of the chosen entry and search at
        // once, so the list fills without waiting for the sidebar's lists, and everything
        // (collections and sources once those clips are in, then the clips again). The reload
        // started last decides; while the vault's clips stay as they were, it shares the first
        // one's read.
        window_->state().setOpen(true);
        window_->state().reloadClips();
        window_->state().reloadAll(true);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void LibraryWindowController::build() {
    window_ = std::make_unique<LibraryWindow>(services_);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);  // closing only hides it
    window_->resize(defaultWidth, defaultHeight);
    const QByteArray saved = services_.settings.store().value(QLatin1String(frameKey)).toByteArray();
    if (saved.isEmpty() || !window_->restoreGeometry(saved)) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), QSize(defaultWidth, defaultHeight));
            frame.moveCenter(screen->availableGeometry().center());
            window_->setGeometry(frame);
        }
    }
    QObject::connect(window_.get(), &LibraryWindow::hidden, window_.get(), [this] {
        services_.settings.setValue(QLatin1String(frameKey), window_->saveGeometry());
    });
}

}  // namespace tovra
