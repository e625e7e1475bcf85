#pragma once
#include <QAbstractButton>
#include <QFontMetrics>
#include <QWidget>

#include <optional>
#include <vector>

#include "ui/gallery/GalleryPills.h"
#include "ui/gallery/GalleryState.h"

class QMimeData;
class QPainter;
class QVariantAnimation;

namespace tovra {

namespace GalleryPaint {
// A pixel-sized font of the given weight.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// White at `alpha` (0–1).
QColor white(qreal alpha);
// The accent gradient of selected controls, top-leading to bottom-trailing.
QLinearGradient accentGradient(const QRectF& rect);
// A rounded rectangle filled with `fill` and outlined inside by a 1-pixel `outline` (none
// when it is transparent).
void roundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& fill, const QColor& outline);
// The same with fully rounded ends.
void capsule(QPainter& painter, const QRectF& rect, const QBrush& fill, const QColor& outline);
// The pressed look (a little smaller and dimmer while held), painted by the button itself:
// these buttons sit in faded rows, where rendering a button from its own paint recurses.
void pressLook(QPainter& painter, const QAbstractButton& button);
}  // namespace GalleryPaint

// The header's round buttons: a 14-pixel symbol in a 30-pixel machined circle; a toggle that
// is on sits on the accent gradient with an accent glow instead. Pressing gives a little.
class GalleryCircleButton final : public QAbstractButton {
    Q_OBJECT
public:
    GalleryCircleButton(QString symbol, QString help, int symbolSize, QWidget* parent = nullptr);
    const QString& symbol() const { return symbol_; }
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int symbolSize_;
};

// One capsule of the pills row (the chosen one's fill is the row's highlight). Collection pills take dropped clips (`dropped`) and offer
// "Delete Collection" on a right click (`deleteRequested`).
class GalleryPillButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit GalleryPillButton(GalleryPill pill, QWidget* parent = nullptr);
    const GalleryPill& pill() const { return pill_; }
    // Shows `pill` (the same choice, perhaps a new count or state); a changed count rolls to
    // the new number when `animate`, else it is shown at once.
    void setPill(GalleryPill pill, bool animate);
    // Whether the count is still rolling, and the count it rolls from.
    bool countRolling() const { return countFrom_.has_value(); }
    std::optional<qint64> countFrom() const { return countFrom_; }
    QSize sizeHint() const override;

signals:
    void dropped(std::vector<qint64> clipIDs);
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void paintCount(QPainter& painter, qreal x);

    GalleryPill pill_;
    QFontMetrics titleMetrics_, digitMetrics_;
    int titleWidth_;
    std::optional<qint64> countFrom_;
    qreal countProgress_ = 1;
    QVariantAnimation* countRoll_ = nullptr;
};

// The clip references a drop carries, in order (one JSON reference per line); nothing for a
// drop without clip data or with a damaged line.
std::optional<std::vector<qint64>> droppedClipIDs(const QMimeData* data);

// The content area's message when there is nothing to show: the brand mark, the headline and
// three key hints.
class GalleryEmptyState final : public QWidget {
    Q_OBJECT
public:
    explicit GalleryEmptyState(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    const QString& title() const { return title_; }
    void setHints(std::vector<GalleryKeyHint> hints);
    const std::vector<GalleryKeyHint>& hints() const { return hints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    std::vector<GalleryKeyHint> hints_;
};

}  // namespace tovra
