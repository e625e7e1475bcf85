#pragma once
#include <QCache>
#include <QListView>
#include <QPixmap>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/Clip.h"
#include "ui/gallery/ClipListModel.h"

namespace tovra {

struct ClipViewContext;
class CardPreviewStore;
class TileHover;

// The palette's rows: one colour clip each, whose tooltip and accessible name are its chip's
// help text (the hex once its colour has loaded).
class PaletteModel final : public ClipListModel {
public:
    explicit PaletteModel(const CardPreviewStore& store, QObject* parent = nullptr)
        : ClipListModel(parent), store_(store) {}
    // The row's colour arrived: its texts change.
    void refresh(int row);

protected:
    QVariant roleData(const Clip& clip, int role) const override;

private:
    const CardPreviewStore& store_;
};

// The dashboard's "Palette": one swatch chip per colour clip, side by side in a row that
// scrolls sideways (a vertical wheel too) under the edge fade. Painted, not built: only the
// chips in view are drawn and only they read their colour (through the dashboard's card
// store), so thousands of colour clips cost no widget and no read each. A click on a chip
// copies its clip; hovering one grows it (snappy spring, also under Reduce Motion); its
// tooltip and accessible name are its help text. A new list keeps the place scrolled to and
// the chip hovered. Main thread only.
class PaletteStrip final : public QListView {
    Q_OBJECT
public:
    // `store` outlives the strip.
    PaletteStrip(ClipViewContext& context, CardPreviewStore& store, QWidget* parent = nullptr);
    ~PaletteStrip() override;

    void setClips(std::vector<Clip> clips);
    const std::vector<Clip>& clips() const { return model_.clips(); }
    PaletteModel& paletteModel() { return model_; }

    // The swatch of a row in viewport coordinates (at rest); empty for a row that does not exist.
    QRect chipRect(int row) const;
    // A chip's colour and hex as loaded so far: none before its load answered, and none when
    // its bytes are no colour.
    std::optional<QColor> color(qint64 id) const;
    std::optional<QString> hex(qint64 id) const;
    // How far a chip is hovered (0 to 1), and whether the pointer is on it.
    qreal hoverAmount(qint64 id) const;
    bool hovering(qint64 id) const { return hovered_ == id; }
    bool isPressed(qint64 id) const { return pressed_ == id; }
    // A chip at rest as it is drawn, made once per colour and kept while there is room.
    QPixmap restingChip(const std::optional<QColor>& color, const std::optional<QString>& hex, qreal pixelRatio);
    // Whether the chip's colour was asked for (its chip was painted).
    bool read(qint64 id) const;
    // Whether every chip in view has its colour's answer.
    bool settled() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<int> rowAt(const QPoint& point) const;
    void setHovered(std::optional<qint64> id);
    void repaintChip(qint64 id);

    ClipViewContext& context_;
    CardPreviewStore& store_;
    PaletteModel model_;
    std::unordered_map<qint64, int> rows_;
    // Springs of the chips hovered lately: the one under the pointer and those fading back.
    std::unordered_map<qint64, std::unique_ptr<TileHover>> hovers_;
    std::optional<qint64> hovered_;
    std::optional<qint64> pressed_;
    // Chips at rest, by colour, hex and pixel ratio; the cost is their bytes. The strip is
    // redrawn whole whenever any chip changes (its edge fade draws the viewport at once), so
    // the chips nobody points at are copied rather than drawn again.
    QCache<QString, QPixmap> resting_;
};

}  // namespace tovra
