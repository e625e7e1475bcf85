#pragma once
#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace tovra {

class AccessibilityPreferences;
struct Spring;

// Where a scale-and-fade transition stands at `progress` (0 gone, 1 at rest): the scale
// grows from `fromScale` about the centre (a spring's overshoot shows in it), the opacity
// follows the progress, clamped to 0…1.
struct LauncherPose {
    qreal scale = 1;
    qreal opacity = 1;

    static LauncherPose scaleFade(qreal fromScale, qreal progress);
    // The ⏎ mark of the selected row grows from half its size.
    static LauncherPose returnMark(qreal progress) { return scaleFade(0.5, progress); }
    // The action palette's card grows from 96 %.
    static LauncherPose paletteCard(qreal progress) { return scaleFade(0.96, progress); }

    // Scales `painter` about `centre` and multiplies its opacity.
    void apply(QPainter& painter, const QPointF& centre) const;

    friend bool operator==(const LauncherPose&, const LauncherPose&) = default;
};

// Draws its widget scaled about the centre and faded: at progress 0 at `fromScale` and
// transparent, at 1 as it is. Used for the launcher's entry and the palette's card.
class LauncherScaleFade final : public QGraphicsEffect {
    Q_OBJECT
public:
    LauncherScaleFade(qreal fromScale, QObject* parent = nullptr) : QGraphicsEffect(parent), fromScale_(fromScale) {}
    void setProgress(qreal progress);
    qreal progress() const { return progress_; }

    // Plays the entry on `widget` with `spring` (nothing under Reduce Motion); the effect is
    // removed once it has run.
    static void play(QWidget& widget, qreal fromScale, const Spring& spring, const AccessibilityPreferences& preferences);

protected:
    void draw(QPainter* painter) override;

private:
    qreal fromScale_;
    qreal progress_ = 0;
};

// A picture of a widget's old content laid over it and faded out with a spring: the list's
// change of mode (clips to snippets and back) dissolves instead of jumping.
class LauncherCrossfade final : public QWidget {
    Q_OBJECT
public:
    explicit LauncherCrossfade(QWidget* parent = nullptr);
    // Covers `target` with its current picture and fades that out (nothing under Reduce Motion).
    void start(QWidget& target, const Spring& spring, const AccessibilityPreferences& preferences);
    bool isRunning() const { return animation_.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    qreal opacity_ = 0;
    QVariantAnimation animation_;
};

}  // namespace tovra
