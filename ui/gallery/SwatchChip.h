#pragma once
#include <QAbstractButton>
#include <QColor>

#include <optional>

#include "core/Clip.h"
#include "ui/gallery/TileHover.h"

namespace tovra {

struct ClipViewContext;

// A colour clip of the dashboard's palette: a 66 × 66 swatch with its hex text, which copies
// the clip's own stored items (not the hex text) when clicked. It starts grey and takes the
// colour once the clip's bytes parse as one. Grows, brightens its border and casts a shadow
// while hovered (snappy spring). Main thread only.
class SwatchChip final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 66;
    // Room around the swatch for the hover growth; below it also for the shadow. Chips sit
    // 8 apart, so side by side their frames just touch.
    static constexpr int margin = 4;
    static constexpr int shadowRoom = 12;
    static constexpr qreal radius = 11;

    // Colours and sizes at hover progress `hover` (0 to 1).
    struct Look {
        QColor border;
        qreal borderWidth;
        qreal scale;
        QColor shadow;
        bool operator==(const Look&) const = default;
    };
    static Look look(qreal hover);
    static QColor emptyFill();  // grey at 30 % while no colour is known
    static QColor hexTextColor();
    // The tooltip: the hex followed by " — click to copy", or "Color — click to copy".
    static QString help(const std::optional<QString>& hex);

    SwatchChip(ClipViewContext& context, const Clip& clip, QWidget* parent = nullptr);

    const Clip& clip() const { return clip_; }
    const std::optional<QColor>& color() const { return color_; }
    const std::optional<QString>& hex() const { return hex_; }
    bool hovering() const { return hover_.hovering(); }
    // Whether the colour load has answered (with a colour or without).
    bool loaded() const { return loaded_; }

    QSize sizeHint() const override { return {side + 2 * margin, side + margin + shadowRoom}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void load();

    ClipViewContext& context_;
    Clip clip_;
    std::optional<QColor> color_;
    std::optional<QString> hex_;
    bool loaded_ = false;
    TileHover hover_;
};

}  // namespace tovra
