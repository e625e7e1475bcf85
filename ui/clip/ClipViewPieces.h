#pragma once
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

class QPushButton;
class QAbstractScrollArea;
class QToolButton;

namespace tovra {

class WrappingLabel;

// Small painted pieces the inspector and Quick Look share.

// A picture scaled to fit (aspect kept), at most `maxHeight` tall, centred, with rounded corners.
class PictureView final : public QWidget {
public:
    PictureView(QImage image, int maxHeight, qreal radius, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    int maxHeight_;
    qreal radius_;
};

// The indeterminate progress indicator: an arc turning once a second while it is shown. Its
// accessible name says what is happening ("Loading…").
class SpinnerView final : public QWidget {
public:
    explicit SpinnerView(int side = 24, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(side_, side_); }
    // The arc's start, in degrees (advances while shown).
    int angle() const { return angle_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int side_;
    int angle_ = 90;
    QTimer turn_;
};

// A rounded rectangle filled with a colour, with an inner border.
class SwatchView final : public QWidget {
public:
    SwatchView(QColor color, qreal radius, QColor border, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    qreal radius_;
    QColor border_;
};

// A rounded panel: white fill and inner border at the given opacities.
SwatchView* roundedPanel(qreal radius, qreal fillOpacity, qreal borderOpacity, QWidget* parent = nullptr);

// A frameless scroll area on a clear background whose vertical indicator is a thin rounded
// handle (no arrows), as the dark panels draw it.
void makeQuietScrollArea(QAbstractScrollArea& scroll);
// A one-pixel line in white at the given opacity.
QWidget* makeDivider(qreal opacity, QWidget* parent = nullptr);
// A label in the given point size, weight and colour; selectable when asked.
QLabel* makeLabel(const QString& text, qreal pointSize, QFont::Weight weight, const QColor& color,
                  bool selectable = false, bool monospaced = false, QWidget* parent = nullptr);
// The same for text that may hold a word wider than its column: it wraps inside such a word
// instead of growing (see WrappingLabel).
WrappingLabel* makeWrappingLabel(const QString& text, qreal pointSize, QFont::Weight weight, const QColor& color,
                                 Qt::Alignment alignment, bool selectable, bool monospaced = false,
                                 QWidget* parent = nullptr);
// The empty state for unavailable content: symbol, title and description, centred.
QWidget* makeUnavailable(const QString& symbol, const QString& title, const QString& description,
                         QWidget* parent = nullptr);
// The card of a clip that held a secret: lock symbol, "Sensitive content", the redacted
// preview and the note that Copy restores the original.
QWidget* makeSensitiveCard(const QString& redactedPreview, int titlePixels, QWidget* parent = nullptr);
// A text colour at the secondary, tertiary or quaternary level of the dark theme.
QColor secondaryColor();
QColor tertiaryColor();
QColor quaternaryColor();

}  // namespace tovra
