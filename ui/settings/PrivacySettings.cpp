/*
 * Builds a settings tab whose widgets mirror state held by the controller and the settings store.
 * User actions write to one of those two, and their change signals lead back into the sync
 * methods, which update the widgets. Figures and application sources arrive through futures,
 * started when the tab is shown and again around a lock or unlock. sources_ keeps the last loaded
 * applications, so the completion list can be rebuilt without another load when the exclusions
 * change. The constructor has to create the widgets before it connects signals or syncs, since the
 * handlers dereference them.
 */
#include "ui/settings/PrivacySettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "controller/Settings.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/ViewText.h"
#include "ui/settings/PrivacyPresenter.h"
#include "ui/settings/SettingsForm.h"

namespace tovra {
namespace {

namespace P = PrivacyPresenter;

// Items go in with the array's order, so a combo index is also an index into the same choices
// array; the activated handlers in the constructor look the value up that way.
template <std::size_t N>
QComboBox* picker(const std::array<P::Choice, N>& choices) {
    auto* box = new QComboBox;
    for (const auto& choice : choices) box->addItem(QString::fromUtf8(choice.label), choice.value);
    box->setMinimumWidth(150);
    return box;
}

QWidget* proofRow(const P::ProofRow& row) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(12);
    auto* symbol = new QLabel;
    // The fixed width keeps the texts of successive rows aligned, whatever the symbol.
    symbol->setFixedWidth(22);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(SymbolIcon::pixmap(row.symbol, 16, Theme::accent(), holder->devicePixelRatioF()));
    layout->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->addWidget(calloutLabel(row.title, nullptr, true));
    auto* detail = captionLabel(row.detail);
    // applyStats finds this label by its object name to replace the text, so the two names have to
    // stay equal.
    detail->setObjectName(QStringLiteral("proofDetail"));
    column->addWidget(detail);
    layout->addLayout(column, 1);
    return holder;
}

}  // namespace

PrivacySettings::PrivacySettings(ClipboardController& controller, Settings& settings, QString makerSite,
                                 QWidget* parent)
    : QWidget(parent), controller_(controller), settings_(settings), makerSite_(std::move(makerSite)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    form_ = new SettingsForm(this);
    outer->addWidget(form_);

    // The column goes in empty; applyStats fills it and then reveals the section.
    proof_ = form_->addSection(QStringLiteral("Private by proof"));
    proof_->addRow(proofRows_.column());
    proof_->setFooter(P::proofFooter(makerSite_));
    proof_->hide();  // until the first figures arrive

    FormSection* secrets = form_->addSection(QStringLiteral("Secrets"));
    refuse_ = new QCheckBox(QString::fromUtf8(P::refuseToggle));
    secrets->addRow(toggleWithCaption(refuse_, QString::fromUtf8(P::refuseCaption)));

    FormSection* session = form_->addSection(QStringLiteral("Session privacy"));
    clearOnQuit_ = new QCheckBox(QString::fromUtf8(P::clearOnQuitToggle));
    richPreviews_ = new QCheckBox(QString::fromUtf8(P::richPreviewsToggle));
    websiteIcons_ = new QCheckBox(QString::fromUtf8(P::websiteIconsToggle));
    session->addRow(toggleWithCaption(clearOnQuit_, QString::fromUtf8(P::clearOnQuitCaption)));
    session->addRow(toggleWithCaption(richPreviews_, P::richPreviewsCaption()));
    session->addRow(toggleWithCaption(websiteIcons_, QString::fromUtf8(P::websiteIconsCaption)));

    FormSection* expiry = form_->addSection(QStringLiteral("Auto-expiry"));
    retention_ = picker(P::retentionChoices);
    screenshots_ = picker(P::screenshotChoices);
    expiry->addRow(trailingRow(calloutLabel(QStringLiteral("Delete clips after")), retention_));
    expiry->addRow(trailingRow(calloutLabel(QStringLiteral("Delete screenshots after")), screenshots_));

    FormSection* excludes = form_->addSection(QString::fromUtf8(P::excludesHeader));
    emptyExcludes_ = captionLabel(QString::fromUtf8(P::emptyExcludes));
    excludes->addRow(emptyExcludes_);
    excludes->addRow(excludeRows_.column());
    newExclude_ = new QLineEdit;
    newExclude_->setPlaceholderText(QString::fromUtf8(P::excludePlaceholder));
    completions_ = new QStandardItemModel(this);
    completer_ = new QCompleter(completions_, this);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setFilterMode(Qt::MatchContains);
    // Matching and insertion both use the identifier held under UserRole, while the popup lists
    // the item's label. With the contains filter, typing "mail" finds "com.example.mail", and
    // picking it puts that identifier in the field.
    completer_->setCompletionRole(Qt::UserRole);
    newExclude_->setCompleter(completer_);
    add_ = new QPushButton(QStringLiteral("Add"));
    auto* addHolder = new QWidget;
    auto* addColumn = new QVBoxLayout(addHolder);
    addColumn->setContentsMargins(0, 0, 0, 0);
    addColumn->setSpacing(3);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(newExclude_, 1);
    addRow->addWidget(add_);
    addColumn->addLayout(addRow);
    addColumn->addWidget(captionLabel(QString::fromUtf8(P::excludeCaption)));
    excludes->addRow(addHolder);

    FormSection* importSection = form_->addSection(QStringLiteral("Import"));
    auto* importHolder = new QWidget;
    auto* importLayout = new QVBoxLayout(importHolder);
    importLayout->setContentsMargins(0, 0, 0, 0);
    import_ = new QPushButton(QStringLiteral("Import from Maccy"));
    noMaccy_ = captionLabel(P::noMaccyNote());
    importLayout->addWidget(import_, 0, Qt::AlignLeft);
    importLayout->addWidget(noMaccy_);
    importSection->addRow(importHolder);
    form_->finish();

    // Controls write their key only when the user changes them.
    connect(refuse_, &QCheckBox::clicked, this, [this](bool on) { settings_.setRefuseToStoreSecrets(on); });
    connect(clearOnQuit_, &QCheckBox::clicked, this, [this](bool on) { settings_.setClearHistoryOnQuit(on); });
    connect(richPreviews_, &QCheckBox::clicked, this, [this](bool on) { settings_.setRichLinkPreviewsEnabled(on); });
    connect(websiteIcons_, &QCheckBox::clicked, this, [this](bool on) { settings_.setWebsiteIconsEnabled(on); });
    // Like clicked on the check boxes, activated fires for a user's pick and not for
    // setCurrentIndex, so syncFromSettings can move the pickers without writing a value back.
    connect(retention_, &QComboBox::activated, this,
            [this](int index) { settings_.setRetentionDays(P::retentionChoices.at(std::size_t(index)).value); });
    connect(screenshots_, &QComboBox::activated, this, [this](int index) {
        settings_.setScreenshotRetentionHours(P::screenshotChoices.at(std::size_t(index)).value);
    });
    connect(newExclude_, &QLineEdit::textChanged, this, [this](const QString& text) { add_->setEnabled(P::addEnabled(text)); });
    connect(newExclude_, &QLineEdit::returnPressed, this, &PrivacySettings::addExclude);
    connect(add_, &QPushButton::clicked, this, &PrivacySettings::addExclude);
    connect(import_, &QPushButton::clicked, this, [this] {
        // Not bound to the tab: the import finishes even when the window closes.
        controller_.importFromMaccy();
    });
    // Both views depend on the exclusions: the rows list them, and the offers are worked out from
    // them together with sources_.
    connect(&controller_, &ClipboardController::excludedBundleIDsChanged, this, [this] {
        syncExcludes();
        offerCompletions();
    });
    connect(&settings_, &Settings::changed, this, &PrivacySettings::syncFromSettings);
    connect(&controller_, &ClipboardController::isUnlockedChanged, this, [this] {
        // Also while another tab is shown: the apps and figures of a locked vault are not
        // offered, and an unlock brings them back.
        if (!controller_.isUnlocked()) {
            // The sources are dropped before the rebuild, because offerCompletions works from
            // whatever sources_ holds at that moment.
            sources_.clear();
            offerCompletions();
        } else if (isVisible()) {
            // A hidden tab skips this load, as showEvent runs it when the tab next appears.
            loadCompletions();
        }
        loadStats();
    });

    // textChanged fires only on a change, so the button's state for the still untouched field is
    // set by hand.
    add_->setEnabled(false);
    syncFromSettings();
    syncExcludes();
    refreshImport();
}

// Reads the label texts and not the controller's list, so the result is what the rows display; an
// identifier without a row is left out.
QStringList PrivacySettings::shownExcludes() const {
    QStringList out;
    for (const QString& id : controller_.excludedBundleIDs()) {
        if (QWidget* row = excludeRows_.row(id)) out << row->findChild<QLabel*>(QStringLiteral("excludedID"))->text();
    }
    return out;
}

QToolButton* PrivacySettings::removeButton(const QString& id) const {
    QWidget* row = excludeRows_.row(id);
    return row ? row->findChild<QToolButton*>() : nullptr;
}

QStringList PrivacySettings::offeredExcludes() const {
    QStringList out;
    for (int i = 0; i < completions_->rowCount(); ++i) out << completions_->item(i)->data(Qt::UserRole).toString();
    return out;
}

// Listens for writeFailed only while the controller call runs, so a failure counts when it is
// reported before that call returns. On success the field is cleared, which also updates the Add
// button through textChanged.
void PrivacySettings::addExclude() {
    bool refused = false;
    // The handler writes to a local variable by reference, so the connection must be cut before
    // this function returns.
    const QMetaObject::Connection heard =
        connect(&settings_, &Settings::writeFailed, this, [&refused](const QString&) { refused = true; });
    controller_.addExclude(newExclude_->text());
    disconnect(heard);
    // What the settings file did not take stays typed, to be added once it can be written.
    if (!refused) newExclude_->clear();
}

void PrivacySettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loadStats();
    loadCompletions();
    refreshImport();
}

// The continuation is bound to this widget: it runs in the widget's thread and is dropped if the
// widget is destroyed first. The same holds for loadStats.
void PrivacySettings::loadCompletions() {
    controller_.loadSources().then(this, [this](std::vector<SourceSummary> sources) {
        sources_ = std::move(sources);
        offerCompletions();
    });
}

// Rebuilds the offers from sources_ and the current exclusions without loading anything. It
// therefore runs after either of them changes.
void PrivacySettings::offerCompletions() {
    // Replacing the model's rows leaves the field and its typed text alone.
    completions_->clear();
    for (const P::ExcludeCompletion& offer : P::excludeCompletions(sources_, controller_.excludedBundleIDs())) {
        auto* item = new QStandardItem(offer.label);
        // The completer matches and inserts this value, and offeredExcludes reads it back; the
        // label is only for display.
        item->setData(offer.id, Qt::UserRole);
        item->setToolTip(plainToolTip(offer.id));
        completions_->appendRow(item);
    }
}

void PrivacySettings::loadStats() {
    controller_.privacyStats().then(this, [this](const ClipboardController::PrivacyStats& stats) { applyStats(stats); });
}

// Rows are keyed by their symbol, which therefore has to be unique: with two rows of the same
// symbol, find would return the first one's data for both. An update replaces only the detail
// text, so a title that varied with the figures would not be refreshed in an existing row.
void PrivacySettings::applyStats(const ClipboardController::PrivacyStats& stats) {
    stats_ = stats;
    const std::vector<P::ProofRow> rows =
        P::proofRows(stats.totalClips, stats.secretsRedacted, stats.excludedApps, stats.encryption);
    const auto find = [&rows](const QString& symbol) -> const P::ProofRow& {
        // The result is dereferenced without a check against end(), which relies on the symbol
        // being in rows; the keys given to sync are taken from that same vector.
        return *std::find_if(rows.begin(), rows.end(), [&](const P::ProofRow& row) { return row.symbol == symbol; });
    };
    std::vector<QString> symbols;
    for (const P::ProofRow& row : rows) symbols.push_back(row.symbol);
    proofRows_.sync(
        symbols, [&](const QString& symbol) { return proofRow(find(symbol)); },
        [&](QWidget* row, const QString& symbol) {
            row->findChild<QLabel*>(QStringLiteral("proofDetail"))->setText(find(symbol).detail);
        });
    proof_->show();
    // Emitted last, so a listener finds stats_, the rows and the section already up to date.
    emit statsLoaded();
}

// Runs once at construction and again on each Settings::changed, including changes that came from
// these controls. setChecked does not emit clicked, so the update cannot loop back into a write.
void PrivacySettings::syncFromSettings() {
    refuse_->setChecked(settings_.refuseToStoreSecrets());
    clearOnQuit_->setChecked(settings_.clearHistoryOnQuit());
    richPreviews_->setChecked(settings_.richLinkPreviewsEnabled());
    websiteIcons_->setChecked(settings_.websiteIconsEnabled());
    // A value no choice holds shows no pick and stays stored until the user picks one.
    retention_->setCurrentIndex(P::choiceIndex(P::retentionChoices, settings_.retentionDays()));
    screenshots_->setCurrentIndex(P::choiceIndex(P::screenshotChoices, settings_.screenshotRetentionHours()));
}

void PrivacySettings::syncExcludes() {
    // Rows stay in place: the one whose button was clicked leaves after its click is over.
    const QStringList& ids = controller_.excludedBundleIDs();
    // The identifier is both the key and the whole content of a row, so an existing row has
    // nothing to update and the last callback is empty.
    excludeRows_.sync(
        std::vector<QString>(ids.begin(), ids.end()),
        [this](const QString& id) {
            auto* row = new QWidget;
            auto* label = calloutLabel(id);
            label->setObjectName(QStringLiteral("excludedID"));
            auto* remove = new QToolButton;
            remove->setAutoRaise(true);
            remove->setIcon(SymbolIcon::icon(QStringLiteral("minus.circle"), Theme::danger(), 16));
            remove->setToolTip(plainToolTip(QStringLiteral("Remove %1").arg(id)));
            // Setting the layout makes the row the parent of the label and the button, so they are
            // destroyed along with it.
            row->setLayout(trailingRow(label, remove));
            // The rows below move up: a double click's second click would remove the next.
            connect(remove, &QToolButton::clicked, this, [this, id] {
                // One guard serves all the rows, because the second click lands on a different
                // button. With rows A, B and C, a double click on A's button removes A, B moves up
                // under the pointer, and a guard kept per button would take the second click as
                // B's first. The list is not touched here: the row goes when
                // excludedBundleIDsChanged leads to syncExcludes.
                if (clickGuard_.admit()) controller_.removeExclude(id);
            });
            return row;
        },
        [](QWidget*, const QString&) {});
    // The note and the column take turns, so an empty list leaves no blank column behind.
    emptyExcludes_->setVisible(ids.isEmpty());
    excludeRows_.column()->setVisible(!ids.isEmpty());
}

// Availability is asked for at construction and on each show event, so a change while the tab
// stays open appears the next time it is shown.
void PrivacySettings::refreshImport() {
    const bool available = controller_.maccyAvailable();
    import_->setEnabled(available);
    noMaccy_->setVisible(!available);
}

}  // namespace tovra
