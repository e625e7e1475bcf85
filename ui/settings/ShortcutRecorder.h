#pragma once
#include <QKeySequence>
#include <QPushButton>
#include <QWidget>

class QKeyEvent;
class QToolButton;

namespace tovra {

// One single-chord recorder: shows the binding, records one combination when clicked
// (Escape cancels, Backspace or Delete alone clears) and offers a clear button. While it
// listens it gets every key pressed in the program first, the application's own shortcuts
// (Ctrl+Q, Ctrl+,) included; recordingChanged lets the owner pause the system-wide ones.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorder(QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    void setDisplayText(const QString& text);
    QString displayText() const { return text_; }
    bool isRecording() const { return recording_; }
    void startRecording();

signals:
    // Emitted when listening starts and when it ends (before `recorded` or `cleared`).
    void recordingChanged(bool recording);
    void recorded(const QKeySequence& sequence);
    void cleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopRecording();
    void letGoOfKeyboard();
    void refresh();
    bool record(const QKeyEvent& key);

    QPushButton* button_;
    bool grabbed_ = false;  // the window's keyboard grab is this recorder's
    QToolButton* clear_;
    QString text_;
    bool recording_ = false;
};

}  // namespace tovra
