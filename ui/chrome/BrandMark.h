#pragma once
#include <QPixmap>
#include <QPointF>
#include <QWidget>

namespace tovra {

// The program's logo: the brand artwork stretched to size × size, clipped to a rounded
// square (corner radius 0.24 × size) with a soft shadow below it.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    struct Geometry {
        qreal size = 0;
        qreal cornerRadius = 0;
        qreal shadowRadius = 0;
        QPointF shadowOffset;
        qreal shadowOpacity = 0;
    };
    static Geometry geometry(qreal size);

    // The artwork alone, clipped to its rounded square (no shadow), for icons and badges.
    static QPixmap pixmap(int size, qreal devicePixelRatio = 1.0);
    // Draws the mark with its shadow into the square at `topLeft`.
    static void paint(QPainter& painter, QPointF topLeft, qreal size);

    // The widget leaves room around the mark for its shadow.
    explicit BrandMark(qreal size, QWidget* parent = nullptr);
    qreal markSize() const { return size_; }
    // Where the mark itself lies in the widget.
    QRectF markRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
};

}  // namespace tovra
