#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

namespace tovra {

class AccessibilityPreferences;
class WindowSystem;

// A question asked over a window before something that cannot be undone: a window-modal sheet
// on the program's frosted surface with a symbol, the question as its title (also the window's
// title), a line of explanation, and Cancel beside the destructive button. Both texts wrap, so
// the whole question shows at any length. Escape and the window manager's close cancel; Cancel
// is the default button. Opened with open() (never a nested event loop); finished() tells which.
// Main thread only.
class ConfirmationSheet final : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 380;

    ConfirmationSheet(const QString& question, const QString& explanation, const QString& confirmTitle,
                      AccessibilityPreferences& preferences, WindowSystem& windowSystem, QWidget* parent = nullptr);

    QString question() const;
    QLabel& questionLabel() { return *question_; }
    QPushButton& confirmButton() { return *confirm_; }
    QPushButton& cancelButton() { return *cancel_; }

private:
    QLabel* question_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace tovra
