/*
 * Builds the General tab as a form of four sections and ties its controls to the services and
 * actions handed in. The constructor makes the widgets, hides those with nothing behind them,
 * connects the handlers and last brings the hover controls in line with the settings. A hover
 * choice is written to Settings, whose change signal refreshes the picker and the preview row; the
 * login item is asked directly, at construction and again on each showing. The services are held
 * by reference and must outlive the tab, while the actions are the tab's own copy.
 */
#include "ui/settings/GeneralSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controller/Settings.h"
#include "ui/chrome/Theme.h"
#include "ui/settings/GeneralPresenter.h"
#include "ui/settings/LoginItem.h"
#include "ui/settings/SettingsForm.h"

namespace tovra {
namespace {

namespace G = GeneralPresenter;

// The text column takes all the stretch, so the button keeps its own width at the right edge. The
// row comes back without a parent; the caller has to place it.
QWidget* maintenanceRow(const QString& title, const QString& description, QPushButton* button) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(calloutLabel(title, nullptr, true));
    column->addWidget(captionLabel(description));
    layout->addLayout(column, 1);
    layout->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

// The accent colour is written into the style sheet as text, so it is the one in effect when the
// button is built.
QPushButton* linkButton(const QString& text) {
    auto* button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 2px 0; color: %1; }"
                                         "QPushButton:hover { text-decoration: underline; }")
                              .arg(Theme::accent().name()));
    return button;
}

}  // namespace

GeneralSettings::GeneralSettings(const SettingsServices& services, SettingsActions actions, QWidget* parent)
    : QWidget(parent), services_(services), actions_(std::move(actions)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    FormSection* startup = form->addSection(QStringLiteral("Startup"));
    login_ = new QCheckBox(QString::fromUtf8(G::loginToggle));
    login_->setChecked(services_.loginItem.isEnabled());
    QWidget* startupRow = toggleWithCaption(login_, QString::fromUtf8(G::loginCaption));
    noteLabel_ = captionLabel(QString());
    setCaptionColor(noteLabel_, QColor(255, 159, 10));  // orange
    noteLabel_->hide();
    startupRow->layout()->addWidget(noteLabel_);
    startup->addRow(startupRow);

    FormSection* quick = form->addSection(QStringLiteral("Quick access"));
    hover_ = new QComboBox;
    for (const auto& choice : G::hoverChoices) hover_->addItem(QString::fromUtf8(choice.label));
    hover_->setMinimumWidth(150);
    quick->addRow(trailingRow(calloutLabel(QString::fromUtf8(G::hoverPicker)), hover_));
    preview_ = new QPushButton(QString::fromUtf8(G::previewTitle));
    quick->addRow(leadingRow(preview_));
    quick->addRow(captionLabel(QString::fromUtf8(G::hoverCaption)));

    // feedbackSheet is a callable that builds the sheet; an empty one means this build offers no
    // feedback.
    const bool hasFeedback = static_cast<bool>(services_.feedbackSheet);
    bool hasLinks = false;
    // One address that makerPage accepts is enough to keep the section, even without feedback.
    for (const auto& link : G::links) hasLinks = hasLinks || G::makerPage(services_.makerSite, link.path).has_value();
    FormSection* tovra = form->addSection(QStringLiteral("Tovra 2"));
    feedback_ = new QPushButton(QString::fromUtf8(G::feedbackTitle));
    tovra->addRow(leadingRow(feedback_));
    // The button's parent is switched, not the button, so that what leadingRow put around it does
    // not stay behind as an empty row.
    feedback_->parentWidget()->setVisible(hasFeedback);
    for (const auto& link : G::links) {
        const std::optional<QUrl> url = G::makerPage(services_.makerSite, link.path);
        auto* button = linkButton(QString::fromUtf8(link.label));
        tovra->addRow(button);
        // Set only once the button is in the section: showing a widget that has no parent would
        // open it as a window of its own.
        button->setVisible(url.has_value());
        // The address is copied into the handler because `url` ends with this turn of the loop.
        if (url) connect(button, &QPushButton::clicked, this, [this, u = *url] { open(u); });
        // Hidden buttons are kept too, so positions in links_ match those in G::links.
        links_.push_back(button);
    }
    // Nothing to offer: the whole section goes.
    tovra->setVisible(hasFeedback || hasLinks);

    FormSection* maintenance = form->addSection(QStringLiteral("Maintenance"));
    updates_ = new QPushButton(QString::fromUtf8(G::updatesButton));
    guide_ = new QPushButton(QString::fromUtf8(G::guideButton));
    // With neither a handler nor a maker address the button is hidden, and the row is left with
    // the sentence about the system's packages.
    const bool canCheck = actions_.onCheckUpdates || !services_.makerSite.isEmpty();
    maintenance->addRow(maintenanceRow(QString::fromUtf8(G::updatesTitle),
                                       actions_.onCheckUpdates ? QStringLiteral("Checks for a newer release.")
                                                               : G::updatesDescription(services_.makerSite),
                                       updates_));
    updates_->setVisible(canCheck);
    maintenance->addRow(
        maintenanceRow(QString::fromUtf8(G::guideTitle), QString::fromUtf8(G::guideDescription), guide_));
    form->finish();

    // Only the user's own changes run the handlers; the program's updates only show.
    connect(login_, &QCheckBox::clicked, this, &GeneralSettings::loginToggled);
    // The box was filled in the order of hoverChoices, so the row number is the table index: row
    // 2, "Panel edge", stores HoverLocation::dock.
    connect(hover_, &QComboBox::activated, this, [this](int index) {
        services_.settings.setHoverAccessLocation(G::hoverChoices.at(std::size_t(index)).location);
    });
    connect(preview_, &QPushButton::clicked, this, [this] {
        // The location is read at the click, not when the tab was built. For "Both edges" the
        // argument is true, as it is for the panel edge alone.
        if (actions_.onPreviewGallery) actions_.onPreviewGallery(G::previewNearDock(services_.settings.hoverAccessLocation()));
    });
    connect(feedback_, &QPushButton::clicked, this, &GeneralSettings::showFeedback);
    // The program's own check goes first; the release page is opened only when no such handler was
    // given.
    connect(updates_, &QPushButton::clicked, this, [this] {
        if (actions_.onCheckUpdates) {
            actions_.onCheckUpdates();
        } else if (const auto url = G::makerPage(services_.makerSite, G::releasePagePath)) {
            open(*url);
        }
    });
    connect(guide_, &QPushButton::clicked, this, [this] {
        if (actions_.onReplaySetup) actions_.onReplaySetup();
    });
    // Reacts to changes made elsewhere as well as to the picker's own. This cannot loop, since
    // setting the index from code does not emit activated.
    connect(&services_.settings, &Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String("hoverAccessLocation")) syncHover();
    });
    syncHover();
}

void GeneralSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The login item may have changed outside the program: read it on every showing.
    login_->setChecked(services_.loginItem.isEnabled());
    syncHover();
}

// By the time clicked arrives the box already shows the new state, so a failure has to be undone
// here: if ticking it fails, the box is unticked again and the reason appears below it.
void GeneralSettings::loginToggled(bool enabled) {
    try {
        services_.loginItem.setEnabled(enabled);
        note_.clear();
    } catch (const std::exception& error) {
        // setChecked does not emit clicked, so putting the box back does not call this method a
        // second time.
        login_->setChecked(!enabled);
        note_ = QString::fromUtf8(G::loginFailurePrefix) + QString::fromUtf8(error.what());
    }
    // After a success the note is empty, which also removes the message of an earlier failure.
    noteLabel_->setText(note_);
    noteLabel_->setVisible(!note_.isEmpty());
}

// sheet_ is a QPointer and turns null when the sheet is deleted, so the next call builds a new
// one. A sheet that still exists is reused and stays where the user moved it.
void GeneralSettings::showFeedback() {
    if (!services_.feedbackSheet) return;
    if (!sheet_) {
        QWidget* over = window();
        sheet_ = services_.feedbackSheet(over);
        if (!sheet_) return;
        // A sheet hangs from the top of the window it belongs to, centred across it.
        sheet_->adjustSize();
        // The sheet's size must be settled before this, as its width enters the centring: a window
        // at x 100 and 800 wide puts a sheet 400 wide at 100 + 400 / 2 = 300.
        const QRect frame = over->frameGeometry();
        sheet_->move(frame.x() + (frame.width() - sheet_->width()) / 2, frame.y());
    }
    sheet_->show();
    sheet_->raise();
    sheet_->activateWindow();
}

// The one place that carries the stored location into the widgets; "Off" also hides the row
// holding the preview button.
void GeneralSettings::syncHover() {
    const HoverLocation location = services_.settings.hoverAccessLocation();
    hover_->setCurrentIndex(G::hoverIndex(location));
    preview_->parentWidget()->setVisible(G::showsPreview(location));
}

// A handler given in the services replaces the desktop's own way of opening addresses.
void GeneralSettings::open(const QUrl& url) {
    if (services_.openUrl) {
        services_.openUrl(url);
    } else {
        QDesktopServices::openUrl(url);
    }
}

}  // namespace tovra
