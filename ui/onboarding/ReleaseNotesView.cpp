/*
 * Builds the what's-new content as a plain widget and adapts it to the small window interface that
 * the controller drives. The factory creates the view, sets its window flags and frost while it is
 * still hidden, then wraps it in an adapter that shows it and later disposes of it. A click on the
 * main button, or Return, runs the callback given to the factory, and through it the controller
 * destroys the adapter. The view itself lives on until the event loop deletes it, so the click
 * handler can still return into it.
 */
#include "ui/onboarding/ReleaseNotesView.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/chrome/BrandMark.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/WindowPlacement.h"
#include "ui/onboarding/SurfaceWidgets.h"

namespace tovra {
namespace {

// Builds one highlight row: a tinted symbol at the top left, with a title and a wrapping detail
// beside it. The row has no parent yet; the layout it is added to gives it one. In the 560-pixel
// window with margins of 32 on both sides, a row is 496 wide; less 24 for the icon and 14 of
// spacing, the texts get 458.
QWidget* feature(const QString& symbolName, const QString& title, const QString& detail) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    QLabel* icon = surface::symbol(symbolName, 18, Theme::accent());
    // symbol() fixed the label at 18 × 18; widening it to 24 centres the picture in a column of
    // equal width, so the texts of all rows line up.
    icon->setFixedWidth(24);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(surface::text(title, 13, QFont::DemiBold, Theme::primaryText()));
    QLabel* detailLabel = surface::text(detail, 11, QFont::Normal, Theme::secondaryText());
    detailLabel->setWordWrap(true);
    texts->addWidget(detailLabel);
    layout->addLayout(texts, 1);
    return row;
}

class WidgetReleaseNotesWindow final : public ReleaseNotesWindow {
public:
    explicit WidgetReleaseNotesWindow(ReleaseNotesView* view) : view_(view) {}
    // Destroying the adapter also disposes of the view. After an earlier orderOut() this second
    // call finds no view and returns.
    ~WidgetReleaseNotesWindow() override { orderOut(); }

    void present() override {
        if (!view_) return;
        // Placed before show(), so the window does not appear elsewhere first. With no screen it
        // is shown where the platform puts it.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            view_->setGeometry(fittedWindowFrame(screen->availableGeometry(), view_->size(), view_->size(),
                                                 std::nullopt, windowDecoration(*view_)));
        }
        // In front, but the application is not activated: started from autostart, the window
        // must not take the keyboard from what the user is doing.
        view_->setAttribute(Qt::WA_ShowWithoutActivating);
        view_->show();
        view_->raise();
    }
    void orderOut() override {
        if (!view_) return;
        view_->hide();
        // Dropped possibly from inside the window's own "Let’s go" click.
        view_->deleteLater();
        // Cleared at once, though the view still exists until the event loop deletes it: later
        // calls to present() or orderOut() do nothing, and widget() returns null.
        view_ = nullptr;
    }

    QWidget* widget() const { return view_; }

private:
    // The view has no parent, so this adapter is responsible for it. The pointer also turns null
    // by itself if the view is destroyed some other way.
    QPointer<ReleaseNotesView> view_;
};

}  // namespace

ReleaseNotesView::ReleaseNotesView(AccessibilityPreferences& preferences, WindowSystem& windowSystem,
                                   std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose)) {
    // The content layout goes on the backdrop and not on this widget, whose own layout already
    // holds the backdrop.
    FrostedSurface* backdrop = surface::frostedWindow(*this, QSize(560, 540), preferences, windowSystem);

    auto* layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(20);

    auto* header = new QHBoxLayout;
    header->addWidget(new BrandMark(34), 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(surface::text(QStringLiteral("TOVRA 2.1"), surface::caption, QFont::Medium, Theme::accent(), 2),
                      0, Qt::AlignVCenter);
    layout->addLayout(header);

    layout->addWidget(surface::text(QStringLiteral("More room to see.\nLess in your way."), 37, QFont::Medium,
                                    Theme::primaryText(), -1.4));
    QLabel* lead = surface::text(QStringLiteral("Frosted desktop surfaces and a closer look at every copy."), surface::body,
                                 QFont::Normal, Theme::secondaryText());
    lead->setWordWrap(true);
    layout->addWidget(lead);

    auto* features = new QVBoxLayout;
    features->setSpacing(18);
    features->addWidget(feature(QStringLiteral("macwindow"), QStringLiteral("Your desktop, softly in view"),
                                QStringLiteral("Consistent native frost across Library, Settings and panels.")));
    features->addWidget(feature(QStringLiteral("sidebar.right"), QStringLiteral("A closer look at every clip"),
                                QStringLiteral("A side-by-side Library with larger previews and source details.")));
    features->addWidget(feature(QStringLiteral("cursorarrow.motionlines"), QStringLiteral("A shortcut for your pointer"),
                                QStringLiteral("Choose top edge, panel edge, or both in General settings.")));
    features->addWidget(feature(QStringLiteral("play.rectangle"), QStringLiteral("Links with more context"),
                                QStringLiteral("Optional website icons and real YouTube preview thumbnails.")));
    layout->addLayout(features);
    // Takes the spare height, which keeps the button row at the bottom edge of the fixed-size
    // window.
    layout->addStretch(1);

    auto* bottom = new QHBoxLayout;
    if (const std::optional<QUrl> url = ReleaseNotesController::releaseNotesUrl()) {
        link_ = surface::linkButton(QStringLiteral("Full release notes ↗"));
        link_->setObjectName(QStringLiteral("releaseNotesLink"));
        // The address is copied into the handler because the optional ends with this if block.
        // Without an address, link_ stays null and the row holds only the main button.
        connect(link_, &QPushButton::clicked, this, [url = *url] { QDesktopServices::openUrl(url); });
        bottom->addWidget(link_, 0, Qt::AlignVCenter);
    }
    bottom->addStretch(1);
    letsGo_ = surface::prominentButton(QStringLiteral("Let’s go"));
    letsGo_->setObjectName(QStringLiteral("letsGo"));
    // onClose_ may end with the controller dropping the window while this click is still being
    // handled. That works because the view, which owns both the button and onClose_, is only
    // scheduled for deletion.
    connect(letsGo_, &QPushButton::clicked, this, [this] {
        if (onClose_) onClose_();
    });
    bottom->addWidget(letsGo_, 0, Qt::AlignVCenter);
    layout->addLayout(bottom);
}

// Receives the key presses that the focused child did not use. Return and the keypad's Enter go
// through click(), so they take the same path as the mouse and do nothing while the button is
// disabled. Other keys get the default handling.
void ReleaseNotesView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        letsGo_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

ReleaseNotesController::WindowFactory releaseNotesWindowFactory(AccessibilityPreferences& preferences,
                                                                WindowSystem& windowSystem) {
    // Both references are captured, not copied, so the preferences and the window system must
    // outlive the factory and the views it makes.
    return [&preferences, &windowSystem](std::function<void()> onClose) -> std::unique_ptr<ReleaseNotesWindow> {
        auto* view = new ReleaseNotesView(preferences, windowSystem, std::move(onClose));
        // CustomizeWindowHint switches off the default decorations, leaving just the title and the
        // close button. Flags are set before the first show because changing them hides a visible
        // widget.
        view->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        view->setWindowTitle(QString::fromUtf8(ReleaseNotesView::titleText));
        if (auto* frosted = view->findChild<FrostedSurface*>()) FrostedSurface::prepareWindow(*view, frosted->backdrop());
        return std::make_unique<WidgetReleaseNotesWindow>(view);
    };
}

QWidget* releaseNotesWidget(const ReleaseNotesWindow* window) {
    const auto* ours = dynamic_cast<const WidgetReleaseNotesWindow*>(window);
    return ours != nullptr ? ours->widget() : nullptr;
}

}  // namespace tovra
