/*
 * Paints a ring of twelve spokes and moves the bright one on every 80 ms, a full turn in 960 ms.
 * The timer runs only between the show and hide events, so a hidden spinner causes no repaints.
 */
#include "ui/onboarding/FeedbackSpinner.h"

#include <QPainter>

#include <algorithm>

#include "ui/chrome/Theme.h"

namespace tovra {
namespace {

constexpr int kSpokes = 12;

}  // namespace

FeedbackSpinner::FeedbackSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % kSpokes;
        update();
    });
}

void FeedbackSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void FeedbackSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

void FeedbackSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal outer = std::min(width(), height()) / 2.0;
    QColor colour = Theme::secondaryText();
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the phase is brightest; the ones behind it fade.
        const int age = (phase_ - i + kSpokes) % kSpokes;
        // Age 0 gives full opacity and age 11 gives 1 - 0.75 = 0.25, so the oldest spoke stays
        // visible. At phase 0, spoke 11 has age 1.
        colour.setAlphaF(1.0 - 0.75 * age / (kSpokes - 1));
        painter.setPen(QPen(colour, outer * 0.22, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer * 0.88));
        painter.rotate(360.0 / kSpokes);
    }
}

}  // namespace tovra
