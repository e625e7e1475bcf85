#pragma once
#include <QListView>
#include <QPoint>
#include <QElapsedTimer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/Clip.h"
#include "ui/chrome/ListChangeMotion.h"
#include "ui/gallery/ClipListModel.h"
#include "ui/library/LibraryDrag.h"

namespace tovra {

struct ClipViewContext;
class ThumbnailLoader;

// Pinned clips as list rows (the shelf's tiles, the dashboard's favourite cards): preview,
// tooltip (the preview) and the accessible name ("Paste " and the preview: a click pastes).
class PinnedClipModel final : public ClipListModel {
public:
    using ClipListModel::ClipListModel;

protected:
    QVariant roleData(const Clip& clip, int role) const override;
};

// The pinned clips as a scrolling column of painted tiles: only the rows in view are painted
// and only they load thumbnails, so thousands of pinned clips cost no widget each. A click
// on a tile runs `onPress`; dragging a tile drags the clip out, its content read on a pool. Tiles brighten while hovered
// (snappy spring, also under Reduce Motion). When the pinned clips change, new tiles grow in
// from 94 % with a fade, tiles that go shrink and fade where they stood (no longer clickable)
// and the others glide to their new rows, on the quick spring; none of it under Reduce
// Motion. Main thread only.
class FloatingShelfList final : public QListView {
    Q_OBJECT
public:
    FloatingShelfList(ClipViewContext& context, QWidget* parent = nullptr);
    ~FloatingShelfList() override;

    void setClips(const std::vector<Clip>& clips);
    // The rows: the pinned clips (tiles on their way out are drawn, but no longer rows).
    const std::vector<Clip>& clips() const { return model_.clips(); }
    PinnedClipModel& shelfModel() { return model_; }

    // The tile of a row in viewport coordinates; empty for a row that does not exist.
    QRect tileRect(int row) const;
    // Height of every row: one tile and the gap below it.
    static int rowHeight();

    std::function<void(const Clip&)> onPress;
    // Starts a tile's drag once its content has been read (never on this thread).
    LibraryDragSource& drags() { return drags_; }

    // What the painter asks per clip.
    qreal hoverAmount(qint64 id) const;
    ListChangeMotion::Pose tilePose(qint64 id) const;
    // Whether tiles are still growing in, shrinking away or gliding.
    bool entering() const { return motion_.running(); }
    // The tiles on their way out, as drawn now (viewport coordinates).
    struct LeavingTile {
        qint64 id = 0;
        QRectF rect;
        double opacity = 0;
    };
    std::vector<LeavingTile> leavingTiles() const;
    bool isPressed(qint64 id) const { return pressed_ && *pressed_ == id; }
    // The thumbnail loader of a clip, made when its tile is first painted.
    ThumbnailLoader& thumbnail(const Clip& clip);
    // Loaders alive now (bounded; for tests).
    int thumbnailCount() const { return static_cast<int>(thumbnails_.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Thumbnail {
        std::unique_ptr<ThumbnailLoader> loader;
        quint64 used = 0;
    };
    const Clip* clipAtPoint(const QPoint& point) const;
    void setHovered(std::optional<qint64> id);
    void dropUnusedThumbnails();
    void showRows(const std::vector<Clip>& rows);
    ListChangeMotion::Layout layoutNow() const;

    ClipViewContext& context_;
    PinnedClipModel model_;
    LibraryDragSource drags_;
    std::unordered_map<qint64, Thumbnail> thumbnails_;
    quint64 paintStamp_ = 0;
    std::optional<qint64> hovered_;
    std::optional<qint64> unhovered_;
    QVariantAnimation hoverAnimation_;
    qreal hoverProgress_ = 1;
    ListChangeMotion motion_;
    QElapsedTimer motionClock_;
    QTimer motionTick_;
    std::unordered_map<qint64, Clip> leaving_;
    std::optional<qint64> pressed_;
    QPoint pressPoint_;
    bool backgroundPress_ = false;  // a left press beside the tiles, left to the window
};

}  // namespace tovra
