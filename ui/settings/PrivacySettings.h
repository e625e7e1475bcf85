#pragma once
#include <QWidget>

#include <optional>

#include "controller/ClipboardController.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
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

    // Runs the add action (button "Add" or Return).
    void addExclude();

signals:
    // A load of the figures finished and is shown.
    void statsLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadStats();
    void applyStats(const ClipboardController::PrivacyStats& stats);
    void syncFromSettings();
    void rebuildExcludes();
    void refreshImport();

    ClipboardController& controller_;
    Settings& settings_;
    QString makerSite_;
    std::optional<ClipboardController::PrivacyStats> stats_;

    SettingsForm* form_;
    FormSection* proof_;
    QVBoxLayout* proofRows_;
    QCheckBox* refuse_;
    QCheckBox* clearOnQuit_;
    QCheckBox* richPreviews_;
    QCheckBox* websiteIcons_;
    QComboBox* retention_;
    QComboBox* screenshots_;
    QWidget* excludeList_;
    QVBoxLayout* excludeLayout_;
    QLineEdit* newExclude_;
    QPushButton* add_;
    QPushButton* import_;
    QLabel* noMaccy_;
};

}  // namespace tovra
