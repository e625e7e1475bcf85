#pragma once
#include <QAbstractListModel>
#include <QListView>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "controller/ClipItemProvider.h"
#include "core/Clip.h"

namespace tovra {

struct ClipViewContext;
class ThumbnailLoader;

// Pinned clips as list rows (the shelf's tiles, the dashboard's favourite cards): preview,
// tooltip (the preview) and the accessible name ("Paste " and the preview: a click pastes).
class PinnedClipModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setClips(std::vector<Clip> clips);
    const std::vector<Clip>& clips() const { return clips_; }
    const Clip* clipAt(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Clip> clips_;
};

// The pinned clips as a scrolling column of painted tiles: only the rows in view are painted
// and only they load thumbnails, so thousands of pinned clips cost no widget each. A click
// on a tile runs `onPress`; dragging a tile drags the clip out. Tiles brighten while hovered
// (snappy spring, also under Reduce Motion) and new tiles grow in from 94 % with a fade
// (quick spring) and tiles that go shrink and fade away; neither under Reduce Motion.
// Main thread only.
class FloatingShelfList final : public QListView {
    Q_OBJECT
public:
    FloatingShelfList(ClipViewContext& context, QWidget* parent = nullptr);
    ~FloatingShelfList() override;

    void setClips(const std::vector<Clip>& clips);
    // The rows on screen: the clips, and for a moment those on their way out.
    const std::vector<Clip>& clips() const { return model_.clips(); }
    PinnedClipModel& shelfModel() { return model_; }

    // The tile of a row in viewport coordinates; empty for a row that does not exist.
    QRect tileRect(int row) const;
    // Height of every row: one tile and the gap below it.
    static int rowHeight();

    std::function<void(const Clip&)> onPress;
    // The drag data of a clip (the controller's item provider).
    std::function<ClipItemProvider(const Clip&)> dragProvider;

    // What the painter asks per clip.
    qreal hoverAmount(qint64 id) const;
    qreal entryProgress(qint64 id) const;
    // Whether tiles are still growing in or shrinking away.
    bool entering() const { return !entering_.empty() || !leaving_.empty(); }
    bool isPressed(qint64 id) const { return pressed_ && *pressed_ == id; }
    // The thumbnail loader of a clip, made when its tile is first painted.
    ThumbnailLoader& thumbnail(const Clip& clip);
    // Loaders alive now (bounded; for tests).
    int thumbnailCount() const { return static_cast<int>(thumbnails_.size()); }

protected:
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

    ClipViewContext& context_;
    PinnedClipModel model_;
    std::unordered_map<qint64, Thumbnail> thumbnails_;
    quint64 paintStamp_ = 0;
    std::optional<qint64> hovered_;
    std::optional<qint64> unhovered_;
    QVariantAnimation hoverAnimation_;
    qreal hoverProgress_ = 1;
    std::vector<Clip> actual_;
    std::set<qint64> entering_;
    std::set<qint64> leaving_;
    QVariantAnimation entryAnimation_;
    qreal entryProgress_ = 1;
    std::optional<qint64> pressed_;
    QPoint pressPoint_;
};

}  // namespace tovra
