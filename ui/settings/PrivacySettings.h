#pragma once
#include <QWidget>

#include <optional>

#include "controller/ClipboardController.h"
#include "ui/chrome/RepeatClickGuard.h"
#include "ui/settings/KeyedRows.h"

class QCheckBox;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class QVBoxLayout;

namespace tovra {

class FormSection;
class Settings;
class SettingsForm;

// The Privacy tab: the "Private by proof" figures (loaded each time the tab is shown), the
// privacy toggles and retention pickers (written only when the user changes them), the
// excluded applications and the Maccy import.
class PrivacySettings : public QWidget {
    Q_OBJECT
public:
    PrivacySettings(ClipboardController& controller, Settings& settings, QString makerSite,
                    QWidget* parent = nullptr);

    const std::optional<ClipboardController::PrivacyStats>& stats() const { return stats_; }
    FormSection* proofSection() const { return proof_; }
    QCheckBox* refuseToggle() const { return refuse_; }
    QCheckBox* clearOnQuitToggle() const { return clearOnQuit_; }
    QCheckBox* richPreviewsToggle() const { return richPreviews_; }
    QCheckBox* websiteIconsToggle() const { return websiteIcons_; }
    QComboBox* retentionPicker() const { return retention_; }
    QComboBox* screenshotPicker() const { return screenshots_; }
    QLineEdit* excludeField() const { return newExclude_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* importButton() const { return import_; }
    QLabel* noMaccyLabel() const { return noMaccy_; }
    // The identifiers the excluded list shows, in order.
    QStringList shownExcludes() const;
    // The row of an excluded identifier and its remove button (null when not listed).
    QWidget* excludeRow(const QString& id) const { return excludeRows_.row(id); }
    QToolButton* removeButton(const QString& id) const;
    QLabel* emptyExcludesNote() const { return emptyExcludes_; }
    // What the field offers while the user types: the applications the vault holds clips from.
    QCompleter* excludeCompleter() const { return completer_; }
    // The identifiers the completer offers, in order.
    QStringList offeredExcludes() const;

    // Runs the add action (button "Add" or Return).
    void addExclude();

signals:
    // A load of the figures finished and is shown.
    void statsLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    RepeatClickGuard clickGuard_;  // the rows' remove buttons
    void loadStats();
    void applyStats(const ClipboardController::PrivacyStats& stats);
    void syncFromSettings();
    void syncExcludes();
    void loadCompletions();
    void offerCompletions();
    void refreshImport();

    ClipboardController& controller_;
    Settings& settings_;
    QString makerSite_;
    std::optional<ClipboardController::PrivacyStats> stats_;
    std::vector<SourceSummary> sources_;

    SettingsForm* form_;
    FormSection* proof_;
    KeyedRows<QString> proofRows_{8};
    QCheckBox* refuse_;
    QCheckBox* clearOnQuit_;
    QCheckBox* richPreviews_;
    QCheckBox* websiteIcons_;
    QComboBox* retention_;
    QComboBox* screenshots_;
    QLabel* emptyExcludes_;
    KeyedRows<QString> excludeRows_{4};
    QLineEdit* newExclude_;
    QCompleter* completer_;
    QStandardItemModel* completions_;
    QPushButton* add_;
    QPushButton* import_;
    QLabel* noMaccy_;
};

}  // namespace tovra
