/*
 * Assembles the settings content and the window around it. SettingsView sets a dark palette, adds
 * a frosted backdrop when the services allow one, and fills a tab widget with five pages that
 * share its services. SettingsWindow wraps one view at the same fixed size and looks inside it for
 * the backdrop to prepare itself. present() then places the window before showing it.
 */
#include "ui/settings/SettingsView.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/WindowPlacement.h"
#include "ui/settings/GeneralSettings.h"
#include "ui/settings/PrivacySettings.h"
#include "ui/settings/SecuritySettings.h"
#include "ui/settings/ShortcutsSettings.h"
#include "ui/settings/SnippetsSettings.h"

namespace tovra {

SettingsView::SettingsView(SettingsServices services, SettingsActions actions, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    // Inside this class `width` and `height` are the static constants, which hide QWidget's
    // functions of the same names.
    setFixedSize(width, height);
    setAutoFillBackground(true);
    // The dark palette whatever the desktop's, also where the application did not set it.
    QPalette palette = Theme::darkPalette();
    palette.setColor(QPalette::Window, Theme::windowBackground());
    palette.setColor(QPalette::Highlight, Theme::accent());
    palette.setColor(QPalette::HighlightedText, Theme::onAccent());
    setPalette(palette);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    QWidget* content = this;
    // Both are needed, since the backdrop takes references to them. If either is null, the view
    // keeps its own opaque background.
    if (services_.preferences && services_.windowSystem) {
        // The tabs sit on the frosted window backdrop, which the forms let show through.
        setAutoFillBackground(false);
        auto* backdrop = new FrostedSurface(*services_.preferences, *services_.windowSystem, this);
        backdrop->setCornerRadius(0);
        root->addWidget(backdrop);
        content = backdrop;
    }
    // A widget can have only one layout: without a backdrop the tabs go straight into the root
    // layout, with one the backdrop gets a layout of its own.
    auto* layout = content == this ? root : new QVBoxLayout(content);
    layout->setContentsMargins(0, 8, 0, 0);
    tabs_ = new QTabWidget(content);
    tabs_->setDocumentMode(true);
    // Tabs keep their natural width and are not spread across the bar.
    tabs_->tabBar()->setExpanding(false);
    tabs_->tabBar()->setDrawBase(false);
    tabs_->setIconSize(QSize(15, 15));
    // Styled on the bar alone, so the rule does not cascade into the tabs' content.
    tabs_->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar { border: none; background: transparent; }"
        "QTabBar::tab { padding: 6px 12px; margin: 0 2px; border: none; border-radius: 6px; color: %1; }"
        "QTabBar::tab:selected { background: rgba(255,255,255,0.10); color: %2; }")
                                       .arg(Theme::secondaryText().name(), Theme::primaryText().name()));
    layout->addWidget(tabs_);

    // The pages are made without a parent; addTab() hands them to the tab widget, which deletes
    // them with the view. They are given services_, the stored copy, because the constructor's
    // argument has been moved from.
    general_ = new GeneralSettings(services_, std::move(actions));
    shortcuts_ = new ShortcutsSettings(services_.settings, services_.shortcuts);
    privacy_ = new PrivacySettings(services_.controller, services_.settings, services_.makerSite);
    snippets_ = new SnippetsSettings(services_.controller, services_.settings, services_.preferences);
    security_ = new SecuritySettings(services_.controller, services_.settings);
    const QColor tint = Theme::accent();
    // The order of these calls must match the Tab enum, because currentTab() and setCurrentTab()
    // cast between index and enum: Tab::privacy is 2, so Privacy has to be the third tab added. A
    // new tab needs the same place in both.
    tabs_->addTab(general_, SymbolIcon::icon(QStringLiteral("slider.horizontal.3"), tint), QStringLiteral("General"));
    tabs_->addTab(shortcuts_, SymbolIcon::icon(QStringLiteral("keyboard"), tint), QStringLiteral("Shortcuts"));
    tabs_->addTab(privacy_, SymbolIcon::icon(QStringLiteral("hand.raised"), tint), QStringLiteral("Privacy"));
    tabs_->addTab(snippets_, SymbolIcon::icon(QStringLiteral("text.badge.plus"), tint), QStringLiteral("Snippets"));
    tabs_->addTab(security_, SymbolIcon::icon(QStringLiteral("lock.shield"), tint), QStringLiteral("Security"));
    tabs_->setCurrentIndex(0);
}

SettingsView::~SettingsView() = default;

SettingsView::Tab SettingsView::currentTab() const { return static_cast<Tab>(tabs_->currentIndex()); }

void SettingsView::setCurrentTab(Tab tab) { tabs_->setCurrentIndex(static_cast<int>(tab)); }

SettingsWindow::SettingsWindow(SettingsServices services, SettingsActions actions, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Tovra Settings"));
    setPalette(Theme::darkPalette());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SettingsView(std::move(services), std::move(actions), this);
    layout->addWidget(view_);
    setFixedSize(SettingsView::width, SettingsView::height);
    // The view has a backdrop only when it was given both preferences and a window system.
    // Otherwise the search returns null and the window stays an ordinary opaque one.
    if (auto* frosted = view_->findChild<FrostedSurface*>()) FrostedSurface::prepareWindow(*this, frosted->backdrop());
    auto* close = new QShortcut(QKeySequence::Close, this);
    // Hides the window instead of destroying it, so the view and its pages survive for the next
    // present().
    connect(close, &QShortcut::activated, this, &QWidget::hide);
}

void SettingsWindow::present() {
    // Also when it shows already: on a monitor that went away it would stay out of reach.
    fitWindow(*this, size(), size(), shownBefore_ ? std::optional<QRect>(geometry()) : std::nullopt);
    // Set only after the placement above, which has to see the old value to recognise the first
    // showing.
    shownBefore_ = true;
    presentWindow(*this);
}

}  // namespace tovra
