#pragma once
#include <QWidget>

#include "ui/onboarding/FeedbackSheetModel.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tovra {

class AccessibilityPreferences;
class FeedbackSpinner;
class WindowSystem;

// The feedback sheet: a window-modal 470 × 540 panel over its parent window with the report
// form, and after a delivered report the thank-you view. Nothing closes it while a report is
// being sent: not "Close", not Escape, not the window manager's close. It closes itself
// (and is deleted) through "Close" or "Done". Main thread only.
class FeedbackSheet : public QWidget {
    Q_OBJECT
public:
    // The not-confirmed message names this build's support address.
    FeedbackSheet(FeedbackTransport& transport, AccessibilityPreferences& preferences, WindowSystem& windowSystem,
                  QWidget* parent = nullptr);
    FeedbackSheet(FeedbackTransport& transport, AccessibilityPreferences& preferences, WindowSystem& windowSystem,
                  QString supportEmail, QWidget* parent = nullptr);
    ~FeedbackSheet() override;

    FeedbackSheetModel& model() { return model_; }
    QPlainTextEdit* messageEditor() const { return message_; }
    QLineEdit* emailField() const { return email_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* doneButton() const { return done_; }
    QWidget* formView() const { return form_; }
    QWidget* thanksView() const { return thanks_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* attributionLink() const { return attribution_; }

signals:
    void dismissed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildThanks();
    void sync();
    void dismiss();

    FeedbackSheetModel model_;
    bool started_ = false;
    bool dismissing_ = false;
    QPushButton* close_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* thanks_ = nullptr;
    QButtonGroup* kinds_ = nullptr;
    QButtonGroup* ratings_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLabel* error_ = nullptr;
    FeedbackSpinner* progress_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* attribution_ = nullptr;
};

}  // namespace tovra
