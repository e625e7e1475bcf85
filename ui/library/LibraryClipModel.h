#pragma once
#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>

#include <vector>

#include "core/Clip.h"
#include "core/ClipList.h"
#include "core/Types.h"

namespace tovra {

struct ClipViewContext;
class LibraryThumbnails;

// The listed clips for the list and the grid: one row per clip, no widget per clip. A new list
// is applied in place (rows removed, moved, inserted and changed) so the views keep their
// selection, current row, hover and scroll position; a list that changed beyond a handful
// of moves starts over. Its own drag data is the dragged clips' references only; the views
// start their drags through LibraryDragSource, which adds a single clip's content.
// The rows are the clips of the list it was given, which it shares with who made it: an open
// library holds its thousands of clips once.
class LibraryClipModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // `clips` may be null: no rows.
    void setClips(ClipList clips);
    const Clip& clip(int row) const { return *rows_[static_cast<std::size_t>(row)]; }
    int rowOf(std::int64_t id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    // More moves and insertions than this, and a new list replaces the old one whole.
    static constexpr int maxSteps = 64;

signals:
    // Around every setClips, so a view can see the list before and after the change.
    void clipsAboutToChange();
    void clipsChanged();

private:
    void applySteps(const std::vector<Clip>& clips);
    void reindex();

    // The list shown; while a new one is applied, rows of the one before and of the new one
    // stand side by side, and all point into the new one once it is applied.
    ClipList list_;
    std::vector<const Clip*> rows_;
    QHash<qint64, int> rowOfID_;
};

// Paints one list row: the clip's thumbnail, the preview over "<app> · <age>", then the
// secret lock and the favourite star.
class LibraryRowDelegate final : public QStyledItemDelegate {
public:
    static constexpr int rowHeight = 46;
    static constexpr int thumbnailSize = 34;

    LibraryRowDelegate(const LibraryClipModel& model, ClipViewContext& context, LibraryThumbnails& thumbnails,
                       std::function<Timestamp()> now, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const LibraryClipModel& model_;
    ClipViewContext& context_;
    LibraryThumbnails& thumbnails_;
    std::function<Timestamp()> now_;
};

}  // namespace tovra
