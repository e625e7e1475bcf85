#pragma once
#include <QTimer>
#include <QWidget>

namespace tovra {

// The small indeterminate progress indicator beside "Sending…": twelve spokes whose brightness
// turns while it is shown. Main thread only.
class FeedbackSpinner : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackSpinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int phase_ = 0;
};

}  // namespace tovra
