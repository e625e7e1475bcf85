#pragma once
#include <QPointer>
#include <QWidget>

#include <vector>

#include "ui/settings/SettingsServices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tovra {

// The General tab: the login item, hover access with its preview, feedback and the maker's
// links, the update check and the replay of the first-run flow.
class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    GeneralSettings(const SettingsServices& services, SettingsActions actions, QWidget* parent = nullptr);

    QCheckBox* loginToggle() const { return login_; }
    QString note() const { return note_; }
    QLabel* noteLabel() const { return noteLabel_; }
    QComboBox* hoverPicker() const { return hover_; }
    QPushButton* previewButton() const { return preview_; }
    QPushButton* feedbackButton() const { return feedback_; }
    // The feedback sheet while it is shown (it deletes itself when closed).
    QWidget* feedbackSheet() const { return sheet_; }
    const std::vector<QPushButton*>& linkButtons() const { return links_; }
    QPushButton* updatesButton() const { return updates_; }
    QPushButton* guideButton() const { return guide_; }

    // The user changed "Open Tovra at login" to `enabled`.
    void loginToggled(bool enabled);
    // "Send feedback…": shows the sheet over the settings window, or brings it forward.
    void showFeedback();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void syncHover();
    void open(const QUrl& url);

    const SettingsServices& services_;
    SettingsActions actions_;
    QString note_;

    QCheckBox* login_;
    QLabel* noteLabel_;
    QComboBox* hover_;
    QPushButton* preview_;
    QPushButton* feedback_;
    QPointer<QWidget> sheet_;
    std::vector<QPushButton*> links_;
    QPushButton* updates_;
    QPushButton* guide_;
};

}  // namespace tovra
