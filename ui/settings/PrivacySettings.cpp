#include "ui/settings/PrivacySettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "controller/Settings.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/settings/PrivacyPresenter.h"
#include "ui/settings/SettingsForm.h"

namespace tovra {
namespace {

namespace P = PrivacyPresenter;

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
    symbol->setFixedWidth(22);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(SymbolIcon::pixmap(row.symbol, 16, Theme::accent(), holder->devicePixelRatioF()));
    layout->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->addWidget(calloutLabel(row.title, nullptr, true));
    auto* detail = captionLabel(row.detail);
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

    proof_ = form_->addSection(QStringLiteral("Private by proof"));
    auto* proofHolder = new QWidget;
    proofRows_ = new QVBoxLayout(proofHolder);
    proofRows_->setContentsMargins(0, 0, 0, 0);
    proofRows_->setSpacing(8);
    proof_->addRow(proofHolder);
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

    FormSection* excludes = form_->addSection(QStringLiteral("Excluded apps (bundle IDs)"));
    excludeList_ = new QWidget;
    excludeLayout_ = new QVBoxLayout(excludeList_);
    excludeLayout_->setContentsMargins(0, 0, 0, 0);
    excludeLayout_->setSpacing(4);
    excludes->addRow(excludeList_);
    newExclude_ = new QLineEdit;
    newExclude_->setPlaceholderText(QString::fromUtf8(P::excludePlaceholder));
    add_ = new QPushButton(QStringLiteral("Add"));
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(newExclude_, 1);
    addRow->addWidget(add_);
    excludes->addRow(addRow);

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
    connect(&controller_, &ClipboardController::excludedBundleIDsChanged, this, &PrivacySettings::rebuildExcludes);
    connect(&settings_, &Settings::changed, this, &PrivacySettings::syncFromSettings);

    add_->setEnabled(false);
    syncFromSettings();
    rebuildExcludes();
    refreshImport();
}

QStringList PrivacySettings::shownExcludes() const {
    QStringList out;
    for (QLabel* label : excludeList_->findChildren<QLabel*>(QStringLiteral("excludedID"))) out << label->text();
    return out;
}

void PrivacySettings::addExclude() {
    controller_.addExclude(newExclude_->text());
    newExclude_->clear();
}

void PrivacySettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loadStats();
    refreshImport();
}

void PrivacySettings::loadStats() {
    controller_.privacyStats().then(this, [this](const ClipboardController::PrivacyStats& stats) { applyStats(stats); });
}

void PrivacySettings::applyStats(const ClipboardController::PrivacyStats& stats) {
    stats_ = stats;
    clearLayout(proofRows_);
    for (const auto& row : P::proofRows(stats.totalClips, stats.secretsRedacted, stats.excludedApps, stats.encryption)) {
        proofRows_->addWidget(proofRow(row));
    }
    proof_->show();
    emit statsLoaded();
}

void PrivacySettings::syncFromSettings() {
    refuse_->setChecked(settings_.refuseToStoreSecrets());
    clearOnQuit_->setChecked(settings_.clearHistoryOnQuit());
    richPreviews_->setChecked(settings_.richLinkPreviewsEnabled());
    websiteIcons_->setChecked(settings_.websiteIconsEnabled());
    // A value no choice holds shows no pick and stays stored until the user picks one.
    retention_->setCurrentIndex(P::choiceIndex(P::retentionChoices, settings_.retentionDays()));
    screenshots_->setCurrentIndex(P::choiceIndex(P::screenshotChoices, settings_.screenshotRetentionHours()));
}

void PrivacySettings::rebuildExcludes() {
    clearLayout(excludeLayout_);
    const QStringList& ids = controller_.excludedBundleIDs();
    if (ids.isEmpty()) {
        excludeLayout_->addWidget(captionLabel(QString::fromUtf8(P::emptyExcludes)));
        return;
    }
    for (const QString& id : ids) {
        auto* row = new QWidget;
        auto* label = calloutLabel(id);
        label->setObjectName(QStringLiteral("excludedID"));
        auto* remove = new QToolButton;
        remove->setAutoRaise(true);
        remove->setIcon(SymbolIcon::icon(QStringLiteral("minus.circle"), Theme::danger(), 16));
        remove->setToolTip(QStringLiteral("Remove %1").arg(id));
        auto* layout = trailingRow(label, remove);
        row->setLayout(layout);
        excludeLayout_->addWidget(row);
        connect(remove, &QToolButton::clicked, this, [this, id] { controller_.removeExclude(id); });
    }
}

void PrivacySettings::refreshImport() {
    const bool available = controller_.maccyAvailable();
    import_->setEnabled(available);
    noMaccy_->setVisible(!available);
}

}  // namespace tovra
