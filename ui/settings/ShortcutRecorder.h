#pragma once
#include <QKeySequence>
#include <QPushButton>
#include <QWidget>

class QToolButton;

namespace tovra {

// One single-chord recorder: shows the binding, records one combination when clicked
// (Escape cancels, Backspace or Delete alone clears) and offers a clear button.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorder(QWidget* parent = nullptr);

    void setDisplayText(const QString& text);
    QString displayText() const { return text_; }
    bool isRecording() const { return recording_; }
    void startRecording();

signals:
    void recorded(const QKeySequence& sequence);
    void cleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopRecording();
    void refresh();

    QPushButton* button_;
    QToolButton* clear_;
    QString text_;
    bool recording_ = false;
};

}  // namespace tovra
