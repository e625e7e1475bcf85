#pragma once
#include <QColor>
#include <QObject>
#include <QRectF>
#include <QVariantAnimation>

class QPainter;

namespace tovra {

class AccessibilityPreferences;

// The background of a selectable list row: a rounded rectangle filled with the accent when
// selected (with an accent border), a faint white when hovered, nothing otherwise.
// Selection wins: hover adds nothing on top of it.
namespace RowHighlight {

constexpr qreal cornerRadius = 9;
constexpr qreal borderWidth = 1;
constexpr qreal selectedFillOpacity = 0.16;
constexpr qreal hoverFillOpacity = 0.06;
constexpr qreal selectedBorderOpacity = 0.45;

struct Look {
    QColor fill;
    QColor border;
    bool operator==(const Look&) const = default;
};

Look look(bool selected, bool hovering);
// The look `progress` of the way from `from` to `to` (colours blend per channel).
Look blend(const Look& from, const Look& to, qreal progress);
// Fills the row's rectangle and strokes the border inside it.
void paint(QPainter& painter, const QRectF& row, const Look& look);

// One row's highlight state, animated with the snappy spring whenever `selected` or
// `hovering` changes (at once under Reduce Motion). Views repaint on `changed` and paint
// `current()`; the whole row rectangle is the hover area.
class State : public QObject {
    Q_OBJECT
public:
    explicit State(const AccessibilityPreferences& preferences, QObject* parent = nullptr);

    void setSelected(bool selected);
    void setHovering(bool hovering);
    bool selected() const { return selected_; }
    bool hovering() const { return hovering_; }
    Look target() const { return look(selected_, hovering_); }
    Look current() const { return current_; }

signals:
    void changed();

private:
    void retarget();

    const AccessibilityPreferences& preferences_;
    bool selected_ = false;
    bool hovering_ = false;
    Look from_;
    Look current_;
    QVariantAnimation animation_;
};

}  // namespace RowHighlight
}  // namespace tovra
