/*
 * Implements the shell's surface owners with frames that show a title. The popover, launcher and
 * gallery owners delegate to TransientPanel, which builds a new panel for a showing, watches for
 * clicks outside it and lets go of it on hide. The library, settings and onboarding owners hold a
 * plain window instead, and the release notes go through ReleaseNotesController, which gets its
 * window from a factory passed to it. Positions come from the PanelPlacement functions applied to
 * availableArea. Panel callbacks capture the TransientPanel, so hiding must go through it to keep
 * its state in step.
 */
#include "ui/surfaces/PlaceholderSurfaces.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/OutsideClickMonitor.h"
#include "ui/chrome/Theme.h"
#include "ui/onboarding/ReleaseNotesController.h"
#include "ui/surfaces/PanelPlacement.h"

namespace tovra {
namespace {

constexpr qreal kPanelRadius = 16;
constexpr int kHeaderHeight = 48;
// A tray click whose press dismissed the popover arrives this soon after it.
constexpr qint64 kClickAfterDismissMs = 400;

// A null screen means the primary one. The fixed rectangle covers the moment when no screen is
// connected, so callers get a usable area in every case.
QRect availableArea(QScreen* screen) {
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

QFont titleFont() {
    QFont font;
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Hidden now, deleted once control is back in the event loop: a panel may be dropped from
// inside its own key handler or from its outside-click monitor.
template <typename T>
void dropLater(std::unique_ptr<T>& surface) {
    if (!surface) return;
    surface->hide();
    // release() empties the owner's pointer at once, so the owner can already build a new surface
    // while the old widget waits for its deletion.
    surface.release()->deleteLater();
}

// A panel that exists only while shown, dismissed by Escape and by clicks outside it.
class TransientPanel {
public:
    TransientPanel(ChromeServices chrome, FloatingPanel::Role role, QString title, QSize size)
        : chrome_(chrome), role_(role), title_(std::move(title)), size_(size), outsideClicks_(chrome.clicks) {}
    // Goes through hide() so that the monitor stops before the members are destroyed and the panel
    // is deleted from the event loop, even when the owner is dropped from one of the panel's own
    // handlers.
    ~TransientPanel() { hide(); }

    // Null as soon as hide() has run, although the widget itself may live a little longer.
    QWidget* panel() const { return panel_.get(); }

    // Callers check first that no panel is up: the assignment below would delete an old one on the
    // spot instead of through dropLater.
    void show(QPoint origin) {
        panel_ = std::make_unique<PlaceholderPanel>(chrome_, role_, title_, size_);
        panel_->onEscape = [this] { hide(); };
        panel_->move(origin);
        panel_->present();
        outsideClicks_.start(panel_.get(), [this] {
            // Only a click outside starts this timer. Escape and a plain hide() leave it alone, so
            // a tray click right after them opens the popover again.
            dismissed_.start();
            hide();
        });
    }
    void hide() {
        // Stopped before the panel is let go, so the monitor does not go on watching a widget that
        // is about to be deleted.
        outsideClicks_.stop();
        dropLater(panel_);
    }
    // The launcher's, the gallery's and the shelf's show: remember the paste target; raise
    // a panel that is up, else announce and build one at `origin`.
    void showForPasting(ClipboardController& controller, const std::function<void()>& onWillShow,
                        const std::function<QPoint(QSize)>& origin) {
        // Done before a panel is raised or built, while the window the user came from can still be
        // the active one. It also runs when the panel is already up, so a repeated show refreshes
        // the target.
        controller.rememberPasteTarget();
        if (panel_) {
            panel_->raise();
            return;
        }
        if (onWillShow) onWillShow();
        show(origin(size_));
    }
    // With a limit of 400 ms, a click 120 ms after the dismissing press counts as part of it, and
    // one after 600 ms does not. The timer is invalid until the first dismissal, which gives
    // false.
    bool dismissedJustNow() const { return dismissed_.isValid() && dismissed_.elapsed() < kClickAfterDismissMs; }
    QSize size() const { return size_; }

private:
    ChromeServices chrome_;
    FloatingPanel::Role role_;
    QString title_;
    QSize size_;
    OutsideClickMonitor outsideClicks_;
    std::unique_ptr<PlaceholderPanel> panel_;
    QElapsedTimer dismissed_;
};

class PlaceholderPanelOwner final : public PanelOwner {
public:
    PlaceholderPanelOwner(ChromeServices chrome, FloatingPanel::Role role, QString title, QSize size,
                          ClipboardController& controller)
        : panel_(chrome, role, std::move(title), size), controller_(controller) {}

    void show() override {
        panel_.showForPasting(controller_, onWillShow,
                              [](QSize size) { return upperCentreOrigin(availableArea(nullptr), size); });
    }
    void hide() override { panel_.hide(); }
    QWidget* panel() const override { return panel_.panel(); }

private:
    TransientPanel panel_;
    ClipboardController& controller_;
};

class PlaceholderGalleryOwner final : public GalleryOwner {
public:
    PlaceholderGalleryOwner(ChromeServices chrome, ClipboardController& controller)
        : panel_(chrome, FloatingPanel::Role::keyboard, PlaceholderTitles::gallery, QSize(720, 300)),
          controller_(controller) {}

    // The screen and edge matter only when a panel is built: a gallery that is already up is
    // raised where it stands, even if another screen is passed.
    void show(QScreen* screen, bool nearDock) override {
        panel_.showForPasting(controller_, onWillShow, [screen, nearDock](QSize size) {
            return edgePanelOrigin(availableArea(screen), size, nearDock);
        });
    }
    void hide() override { panel_.hide(); }
    QWidget* panel() const override { return panel_.panel(); }

private:
    TransientPanel panel_;
    ClipboardController& controller_;
};

class PlaceholderPopoverOwner final : public PopoverOwner {
public:
    explicit PlaceholderPopoverOwner(ChromeServices chrome)
        : panel_(chrome, FloatingPanel::Role::keyboard, PlaceholderTitles::popover, QSize(372, 480)) {}

    void show(const QRect& iconGeometry) override {
        if (panel_.panel() != nullptr) return;
        // screenAt gives null for a point outside every screen; availableArea then falls back to
        // the primary one, as it does for an unknown icon position.
        QScreen* screen = iconGeometry.isEmpty() ? nullptr : QGuiApplication::screenAt(iconGeometry.center());
        panel_.show(popoverOrigin(iconGeometry, availableArea(screen), panel_.size()));
    }
    void toggle(const QRect& iconGeometry) override {
        if (panel_.panel() != nullptr) {
            // Reached when the press did not dismiss the popover beforehand, for example when
            // toggle is called without a click.
            hide();
        } else if (!panel_.dismissedJustNow()) {
            show(iconGeometry);
        }
    }
    void hide() override { panel_.hide(); }
    QWidget* panel() const override { return panel_.panel(); }

private:
    TransientPanel panel_;
};

class PlaceholderWindowOwner final : public WindowOwner {
public:
    PlaceholderWindowOwner(QString title, QSize size, ClipboardController* controller)
        : title_(std::move(title)), size_(size), controller_(controller) {}

    void show() override {
        // The settings window has no controller, since nothing is pasted from it.
        if (controller_ != nullptr) controller_->rememberPasteTarget();
        // Position and size are set on the first show only. Closing the window merely hides it, so
        // later shows bring it back where the user left it.
        if (!window_) {
            window_ = std::make_unique<PlaceholderWindow>(title_, size_);
            window_->move(upperCentreOrigin(availableArea(nullptr), size_));
        }
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    QWidget* window() const override { return window_.get(); }

private:
    QString title_;
    QSize size_;
    ClipboardController* controller_;
    std::unique_ptr<PlaceholderWindow> window_;
};

class PlaceholderOnboardingOwner final : public OnboardingOwner {
public:
    void show() override {
        if (!window_) {
            const QSize size(560, 420);
            window_ = std::make_unique<PlaceholderWindow>(PlaceholderTitles::onboarding, size);
            window_->move(upperCentreOrigin(availableArea(nullptr), size));
            window_->show();
        }
        window_->raise();
        window_->activateWindow();
    }
    QWidget* window() const override { return window_.get(); }
    // window() is null as soon as this returns, so the next show() builds a new window.
    void dropWindow() override { dropLater(window_); }

private:
    std::unique_ptr<PlaceholderWindow> window_;
};

// The what's-new window while its real content is not built: the titled frame.
class PlaceholderReleaseNotesWindow final : public ReleaseNotesWindow {
public:
    PlaceholderReleaseNotesWindow() : window_(std::make_unique<PlaceholderWindow>(PlaceholderTitles::whatsNew, kSize)) {
        // Must be set before the first show. present() also raises the window without activating
        // it, so the keyboard focus stays where it was.
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    ~PlaceholderReleaseNotesWindow() override { dropLater(window_); }
    void present() override {
        window_->move(upperCentreOrigin(availableArea(nullptr), kSize));
        window_->show();
        window_->raise();
    }
    void orderOut() override { window_->hide(); }
    QWidget* widget() const { return window_.get(); }

private:
    static constexpr QSize kSize{480, 420};
    std::unique_ptr<PlaceholderWindow> window_;
};

// The what's-new decision of ReleaseNotesController, showing the placeholder frame.
class PlaceholderReleaseNotesOwner final : public ReleaseNotesOwner {
public:
    // The factory ignores the callback it is handed, because the frame has no control that could
    // call it.
    PlaceholderReleaseNotesOwner(Settings& settings, QString version)
        : notes_(
              settings, [](std::function<void()>) { return std::make_unique<PlaceholderReleaseNotesWindow>(); },
              std::move(version)) {}

    void showIfNeeded() override { notes_.showIfNeeded(); }
    QWidget* window() const override {
        // The factory above is the source of the controller's windows and makes this one type, so
        // the downcast holds. A null pointer stays null through the cast.
        auto* window = static_cast<PlaceholderReleaseNotesWindow*>(notes_.window());
        return window != nullptr ? window->widget() : nullptr;
    }
    void dropWindow() override { notes_.dropWindow(); }

private:
    ReleaseNotesController notes_;
};

}  // namespace

PlaceholderPanel::PlaceholderPanel(ChromeServices chrome, Role role, const QString& title, QSize size)
    : FloatingPanel(chrome.preferences, chrome.windowSystem, role) {
    setWindowTitle(title);
    setFixedSize(size);
    auto* backdrop = new FrostedSurface(chrome.preferences, chrome.windowSystem, this);
    backdrop->setCornerRadius(kPanelRadius);
    // rect() already has the final size because setFixedSize came first. The panel cannot be
    // resized, so fixed geometry is enough and no layout is needed.
    backdrop->setGeometry(rect());
    auto* heading = new QLabel(title, backdrop);
    heading->setFont(titleFont());
    heading->setGeometry(18, 0, size.width() - 36, kHeaderHeight);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, Theme::primaryText());
    heading->setPalette(palette);
}

void PlaceholderPanel::keyPressEvent(QKeyEvent* event) {
    // Without a handler, Escape goes on to FloatingPanel like other keys.
    if (event->key() == Qt::Key_Escape && onEscape) {
        onEscape();  // the owner drops this panel later, never inside this handler
        return;
    }
    FloatingPanel::keyPressEvent(event);
}

PlaceholderWindow::PlaceholderWindow(const QString& title, QSize size) {
    setWindowTitle(title);
    resize(size);
    // Half the opening size: a window of 960 by 620 can shrink to 480 by 310.
    setMinimumSize(size / 2);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlaceholderWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_OpaquePaintEvent tells Qt not to erase the background, so this fill must cover the whole
    // window or old pixels would remain.
    painter.fillRect(rect(), Theme::windowBackground());
    painter.setFont(titleFont());
    painter.setPen(Theme::primaryText());
    painter.drawText(QRect(20, 0, width() - 40, kHeaderHeight + 8), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
    painter.setPen(QPen(Theme::tertiaryText(), 1));
    // Set after the title is drawn, so it fades the divider alone.
    painter.setOpacity(0.35);
    // The title strip is 48 + 8 = 56 high. At y 56.5 the one-pixel line is centred on a pixel row
    // instead of straddling two.
    painter.drawLine(QPointF(0, kHeaderHeight + 8.5), QPointF(width(), kHeaderHeight + 8.5));
}

std::unique_ptr<PopoverOwner> makePlaceholderPopover(ChromeServices chrome) {
    return std::make_unique<PlaceholderPopoverOwner>(chrome);
}

std::unique_ptr<PanelOwner> makePlaceholderLauncher(ChromeServices chrome, ClipboardController& controller) {
    return std::make_unique<PlaceholderPanelOwner>(chrome, FloatingPanel::Role::keyboard, PlaceholderTitles::launcher,
                                                   QSize(640, 420), controller);
}

std::unique_ptr<GalleryOwner> makePlaceholderGallery(ChromeServices chrome, ClipboardController& controller) {
    return std::make_unique<PlaceholderGalleryOwner>(chrome, controller);
}

std::unique_ptr<WindowOwner> makePlaceholderLibrary(ClipboardController& controller) {
    return std::make_unique<PlaceholderWindowOwner>(PlaceholderTitles::library, QSize(960, 620), &controller);
}

std::unique_ptr<WindowOwner> makePlaceholderSettings() {
    return std::make_unique<PlaceholderWindowOwner>(PlaceholderTitles::settings, QSize(640, 480), nullptr);
}

std::unique_ptr<OnboardingOwner> makePlaceholderOnboarding() { return std::make_unique<PlaceholderOnboardingOwner>(); }

std::unique_ptr<ReleaseNotesOwner> makePlaceholderReleaseNotes(Settings& settings, QString version) {
    return std::make_unique<PlaceholderReleaseNotesOwner>(settings, std::move(version));
}

}  // namespace tovra
