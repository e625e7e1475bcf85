#include "ui/surfaces/PlaceholderSurfaces.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "ui/surfaces/PanelPlacement.h"

namespace tovra {
namespace {

const QColor kBackground(0x1E, 0x1E, 0x22);
const QColor kHairline(255, 255, 255, 28);
const QColor kTitle(0xF2, 0xF2, 0xF5);
constexpr qreal kCornerRadius = 14;

QRect availableArea(QScreen* screen) {
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

// Hidden now, deleted once control is back in the event loop: a panel may be dropped from
// inside its own key handler.
void dropLater(std::unique_ptr<PlaceholderSurface>& surface) {
    if (!surface) return;
    surface->hide();
    surface.release()->deleteLater();
}

std::unique_ptr<PlaceholderSurface> buildPanel(const QString& title, QSize size) {
    return std::make_unique<PlaceholderSurface>(title, size, PlaceholderSurface::Frame::panel);
}

// A panel owner: the panel exists exactly while it is shown.
class PlaceholderPanelOwner final : public PanelOwner {
public:
    PlaceholderPanelOwner(QString title, QSize size, ClipboardController& controller)
        : title_(std::move(title)), size_(size), controller_(controller) {}

    void show() override {
        controller_.rememberPasteTarget();
        if (panel_) return;
        if (onWillShow) onWillShow();
        panel_ = buildPanel(title_, size_);
        panel_->onEscape = [this] { hide(); };
        panel_->move(upperCentreOrigin(availableArea(nullptr), size_));
        panel_->show();
        panel_->raise();
    }
    void hide() override { dropLater(panel_); }
    QWidget* panel() const override { return panel_.get(); }

private:
    QString title_;
    QSize size_;
    ClipboardController& controller_;
    std::unique_ptr<PlaceholderSurface> panel_;
};

class PlaceholderGalleryOwner final : public GalleryOwner {
public:
    explicit PlaceholderGalleryOwner(ClipboardController& controller) : controller_(controller) {}

    void show(QScreen* screen, bool nearDock) override {
        controller_.rememberPasteTarget();
        if (panel_) {
            panel_->raise();
            panel_->activateWindow();
            return;
        }
        if (onWillShow) onWillShow();
        const QSize size(720, 320);
        panel_ = buildPanel(PlaceholderTitles::gallery, size);
        panel_->onEscape = [this] { hide(); };
        panel_->move(edgePanelOrigin(availableArea(screen), size, nearDock));
        panel_->show();
        panel_->raise();
    }
    void hide() override { dropLater(panel_); }
    QWidget* panel() const override { return panel_.get(); }

private:
    ClipboardController& controller_;
    std::unique_ptr<PlaceholderSurface> panel_;
};

class PlaceholderPopoverOwner final : public PopoverOwner {
public:
    void show(const QRect& iconGeometry) override {
        if (!panel_) {
            panel_ = buildPanel(PlaceholderTitles::popover, kSize);
            panel_->onEscape = [this] { hide(); };
        }
        QScreen* screen = iconGeometry.isEmpty() ? nullptr : QGuiApplication::screenAt(iconGeometry.center());
        panel_->move(popoverOrigin(iconGeometry, availableArea(screen), kSize));
        panel_->show();
        panel_->raise();
        panel_->activateWindow();
    }
    void hide() override { dropLater(panel_); }
    QWidget* panel() const override { return panel_.get(); }

private:
    static constexpr QSize kSize{372, 480};
    std::unique_ptr<PlaceholderSurface> panel_;
};

class PlaceholderWindowOwner final : public WindowOwner {
public:
    PlaceholderWindowOwner(QString title, QSize size, ClipboardController* controller)
        : title_(std::move(title)), size_(size), controller_(controller) {}

    void show() override {
        if (controller_ != nullptr) controller_->rememberPasteTarget();
        if (!window_) {
            window_ = std::make_unique<PlaceholderSurface>(title_, size_, PlaceholderSurface::Frame::window);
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
    std::unique_ptr<PlaceholderSurface> window_;
};

class PlaceholderOnboardingOwner final : public OnboardingOwner {
public:
    void show() override {
        if (!window_) {
            const QSize size(560, 420);
            window_ = std::make_unique<PlaceholderSurface>(PlaceholderTitles::onboarding, size,
                                                           PlaceholderSurface::Frame::window);
            window_->move(upperCentreOrigin(availableArea(nullptr), size));
            window_->show();
        }
        window_->raise();
        window_->activateWindow();
    }
    QWidget* window() const override { return window_.get(); }
    void dropWindow() override { dropLater(window_); }

private:
    std::unique_ptr<PlaceholderSurface> window_;
};

class PlaceholderReleaseNotesOwner final : public ReleaseNotesOwner {
public:
    PlaceholderReleaseNotesOwner(Settings& settings, QString version)
        : settings_(settings), version_(std::move(version)) {}

    void showIfNeeded() override {
        if (settings_.lastReleaseAcknowledged() == version_) return;
        const QSize size(480, 420);
        window_ = std::make_unique<PlaceholderSurface>(PlaceholderTitles::whatsNew, size,
                                                       PlaceholderSurface::Frame::window);
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        window_->move(upperCentreOrigin(availableArea(nullptr), size));
        window_->show();
        settings_.setValue(QStringLiteral("lastReleaseAcknowledged"), version_);
    }
    QWidget* window() const override { return window_.get(); }
    void dropWindow() override { dropLater(window_); }

private:
    Settings& settings_;
    QString version_;
    std::unique_ptr<PlaceholderSurface> window_;
};

}  // namespace

PlaceholderSurface::PlaceholderSurface(const QString& title, QSize size, Frame frame)
    : QWidget(nullptr), title_(title), frame_(frame) {
    setWindowTitle(title);
    setFixedSize(size);
    if (frame == Frame::panel) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, frame == Frame::window);
}

void PlaceholderSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (frame_ == Frame::panel) {
        painter.fillRect(rect(), kBackground);
        painter.setPen(QPen(kHairline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds, kCornerRadius, kCornerRadius);
    } else {
        painter.fillRect(rect(), kBackground);
    }
    QFont font = painter.font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(kTitle);
    const QRect header(18, 14, width() - 36, 24);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, title_);
    painter.setPen(QPen(kHairline, 1));
    painter.drawLine(QPointF(14, 48.5), QPointF(width() - 14, 48.5));
}

void PlaceholderSurface::keyPressEvent(QKeyEvent* event) {
    if (frame_ == Frame::panel && event->key() == Qt::Key_Escape && onEscape) {
        // The owner drops this panel; nothing may touch it afterwards.
        auto escape = onEscape;
        escape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlaceholderSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (frame_ != Frame::panel) return;
    // Rounded by a mask, so the corners are never black without a compositor.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

std::unique_ptr<PopoverOwner> makePlaceholderPopover() { return std::make_unique<PlaceholderPopoverOwner>(); }

std::unique_ptr<PanelOwner> makePlaceholderLauncher(ClipboardController& controller) {
    return std::make_unique<PlaceholderPanelOwner>(PlaceholderTitles::launcher, QSize(640, 420), controller);
}

std::unique_ptr<GalleryOwner> makePlaceholderGallery(ClipboardController& controller) {
    return std::make_unique<PlaceholderGalleryOwner>(controller);
}

std::unique_ptr<PanelOwner> makePlaceholderShelf(ClipboardController& controller) {
    return std::make_unique<PlaceholderPanelOwner>(PlaceholderTitles::shelf, QSize(320, 420), controller);
}

std::unique_ptr<WindowOwner> makePlaceholderLibrary(ClipboardController& controller) {
    return std::make_unique<PlaceholderWindowOwner>(PlaceholderTitles::library, QSize(960, 620), &controller);
}

std::unique_ptr<WindowOwner> makePlaceholderSettings() {
    return std::make_unique<PlaceholderWindowOwner>(PlaceholderTitles::settings, QSize(640, 480), nullptr);
}

std::unique_ptr<OnboardingOwner> makePlaceholderOnboarding() {
    return std::make_unique<PlaceholderOnboardingOwner>();
}

std::unique_ptr<ReleaseNotesOwner> makePlaceholderReleaseNotes(Settings& settings, QString version) {
    return std::make_unique<PlaceholderReleaseNotesOwner>(settings, std::move(version));
}

}  // namespace tovra
