/*
 * Turns each new list of clips into row removals, insertions, moves and changes that attached
 * views can follow, and paints the rows of the list view. setClips swaps the lists, applySteps
 * edits the row pointers one announced step at a time, and reindex then rebuilds the lookup from
 * id to row. The rows are bare pointers into the list that list_ holds, so they stay valid only
 * while that list is alive. The row delegate fetches its clip from the model by row number, so the
 * index it paints must belong to that same model.
 */
#include "ui/library/LibraryClipModel.h"

#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/RowHighlight.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/ViewText.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/clip/ThumbnailLoader.h"
#include "ui/library/LibraryDrag.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/library/LibraryThumbnails.h"

namespace tovra {

void LibraryClipModel::setClips(ClipList clips) {
    // Sent before anything is touched: a listener still sees the old rows here, and rowOf still
    // answers for them.
    emit clipsAboutToChange();
    // Bound before the move below, which empties the parameter; the vector itself lives on in
    // list_.
    const std::vector<Clip>& next = clipsOf(clips);
    // The list before stays alive while its rows are replaced step by step.
    const ClipList before = std::exchange(list_, std::move(clips));
    // Kept rows whose content is equal still point into the old list after this, so they must be
    // redirected before that list goes out of scope.
    applySteps(next);
    // Every row now stands where its clip stands in the new list.
    for (std::size_t row = 0; row < rows_.size(); ++row) rows_[row] = &next[row];
    // An emptied list (a lock, a closed window letting go) keeps no room for its rows.
    if (rows_.empty()) {
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity.
        std::vector<const Clip*>().swap(rows_);
        list_.reset();
    }
    // Must come before clipsChanged, whose listeners may look up rows by id. While the steps run,
    // rowOf still gives the old positions, so a slot on the row signals cannot rely on it.
    reindex();
    emit clipsChanged();
}

// Edits rows_ until its ids follow the order of the new list: ids 1 2 3 4 5 becoming 1 4 6 takes
// three steps, removing row 4, removing rows 1 to 2, then inserting 6 at row 2. Each edit stands
// between its begin and end call, as Qt's models require.
void LibraryClipModel::applySteps(const std::vector<Clip>& next) {
    std::unordered_set<qint64> wanted;
    wanted.reserve(next.size());
    for (const Clip& clip : next) wanted.insert(clip.id);
    int steps = 0;
    // Rows whose clips are gone, in blocks from the end.
    for (int row = rowCount() - 1; row >= 0 && steps <= maxSteps; --row) {
        // Going from the end, a removal shifts only rows that were already looked at, so the row
        // numbers still to come stay right.
        if (wanted.contains(clip(row).id)) continue;
        const int last = row;
        while (row > 0 && !wanted.contains(clip(row - 1).id)) --row;
        beginRemoveRows({}, row, last);
        rows_.erase(rows_.begin() + row, rows_.begin() + last + 1);
        endRemoveRows();
        ++steps;
    }
    // Now every listed clip is wanted: walk the new order, moving and inserting.
    std::unordered_set<qint64> listed;
    listed.reserve(rows_.size());
    // The ids that survived the removals; they tell where a run of new clips ends.
    for (const Clip* kept : rows_) listed.insert(kept->id);
    int firstChanged = -1, lastChanged = -1;
    for (int row = 0; row < static_cast<int>(next.size()) && steps <= maxSteps; ++row) {
        const Clip& wantedClip = next[std::size_t(row)];
        // Rows above this one are final, so rows_ holds at least this many entries and inserting
        // at this position is within range, at the very end too.
        if (row >= rowCount() || clip(row).id != wantedClip.id) {
            const auto at = std::find_if(rows_.begin() + row, rows_.end(),
                                         [&](const Clip* kept) { return kept->id == wantedClip.id; });
            if (at == rows_.end()) {
                // A block of clips that are new here.
                int end = row + 1;
                while (end < static_cast<int>(next.size()) && !listed.contains(next[std::size_t(end)].id)) ++end;
                beginInsertRows({}, row, end - 1);
                std::vector<const Clip*> added;
                added.reserve(std::size_t(end - row));
                for (int from = row; from < end; ++from) added.push_back(&next[std::size_t(from)]);
                rows_.insert(rows_.begin() + row, added.begin(), added.end());
                endInsertRows();
                // The loop's own increment then steps past the inserted block, whose pointers are
                // already those of the new list.
                row = end - 1;
                ++steps;
                continue;
            }
            const int from = static_cast<int>(at - rows_.begin());
            // The search began at this row and the row itself did not match, so the clip always
            // comes from further down and never moves onto itself, which Qt would refuse. One clip
            // going up costs one step (A B C D to D A B C), but one going down costs a step for
            // each clip it passes (to B C D A takes three).
            beginMoveRows({}, from, from, {}, row);
            std::rotate(rows_.begin() + row, at, at + 1);
            endMoveRows();
            ++steps;
        }
        // Same clip, other content: the pointer is switched now so that views read the new content
        // once dataChanged is sent.
        if (clip(row) != wantedClip) {
            rows_[std::size_t(row)] = &wantedClip;
            if (firstChanged < 0) firstChanged = row;
            lastChanged = row;
        }
    }
    // Both loops stop after step 65, possibly halfway through, so the rows are rebuilt from the
    // new list whatever state they are in. Removed blocks count as steps too; exactly 64 steps
    // still keep the views' state.
    if (steps > maxSteps) {
        beginResetModel();
        rows_.clear();
        for (const Clip& clip : next) rows_.push_back(&clip);
        endResetModel();
        return;
    }
    // One signal spans the first to the last changed row, including unchanged rows between them.
    // The numbers are still right because later steps only touch rows below the ones already
    // handled.
    if (firstChanged >= 0) emit dataChanged(index(firstChanged), index(lastChanged));
}

void LibraryClipModel::reindex() {
    rowOfID_.clear();
    rowOfID_.reserve(static_cast<qsizetype>(rows_.size()));
    // Should an id occur twice, the later row wins.
    for (std::size_t row = 0; row < rows_.size(); ++row) rowOfID_.insert(rows_[row]->id, static_cast<int>(row));
}

int LibraryClipModel::rowOf(std::int64_t id) const {
    // An id that is not listed gives -1, which must not be passed to clip().
    return rowOfID_.value(id, -1);
}

int LibraryClipModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant LibraryClipModel::data(const QModelIndex& index, int role) const {
    // clip() does not check its range, so the row is checked here.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Clip& item = clip(index.row());
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(item.preview);
    case Qt::ToolTipRole: return plainToolTip(QString::fromStdString(item.preview));
    case IdRole: return QVariant::fromValue<qint64>(item.id);
    default: return {};
    }
}

Qt::ItemFlags LibraryClipModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList LibraryClipModel::mimeTypes() const { return {ClipRef::mimeType}; }

QMimeData* LibraryClipModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<Clip> clips;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.row() < rowCount()) clips.push_back(clip(index.row()));
    }
    // Qt takes ownership of the returned object.
    return LibraryDrag::referencesData(clips).release();
}

// ---- rows

LibraryRowDelegate::LibraryRowDelegate(const LibraryClipModel& model, ClipViewContext& context,
                                       LibraryThumbnails& thumbnails, std::function<Timestamp()> now, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), context_(context), thumbnails_(thumbnails), now_(std::move(now)) {}

QSize LibraryRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // No width of its own: a list row is as wide as the list, however narrow that is, and the
    // texts are elided to fit (a wider row would put a sideways scroll bar under the list).
    return {1, rowHeight};
}

// For a rectangle 400 wide and 46 high at the origin, the content runs from x 16 to 384 and y 4 to
// 42, the thumbnail fills 16 to 50, and the texts start at 62.
void LibraryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Clip& clip = model_.clip(index.row());
    painter->save();
    // Text may ink far beyond its line (a stack of combining marks): it stays in its row.
    painter->setClipRect(option.rect, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(option.rect).adjusted(6, 1, -6, -1);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovering = option.state & QStyle::State_MouseOver;
    RowHighlight::paint(*painter, row, RowHighlight::look(selected, hovering));

    const QRectF content = row.adjusted(10, 3, -10, -3);
    const QRectF thumb(content.left(), content.center().y() - thumbnailSize / 2.0, thumbnailSize, thumbnailSize);
    const ThumbnailLoader& loader = thumbnails_.loader(clip);
    ClipThumbnail::paintState(*painter, thumb, context_, clip, loader.image(), loader.swatch());

    qreal right = content.right();
    const qreal mark = 11;
    auto drawMark = [&](const QString& symbol, const QColor& colour) {
        right -= mark;
        SymbolIcon::paint(*painter, QRectF(right, content.center().y() - mark / 2, mark, mark), symbol, colour);
        right -= 6;
    };
    // Drawn right to left so the lock stands before the star.
    if (clip.pinned) drawMark(QStringLiteral("star.fill"), Theme::pinned());
    if (clip.containedSecret) drawMark(QStringLiteral("lock.fill"), Theme::secret());

    const qreal textLeft = thumb.right() + 12;
    // Each mark takes 17 points off the texts: in a row 400 wide they get 318 without marks and
    // 284 with both. A row too narrow for text gives 0, not a negative width.
    const qreal textWidth = std::max<qreal>(0, right - textLeft - 4);
    QFont previewFont = option.font;
    previewFont.setPointSizeF(previewFont.pointSizeF() * 1.0);
    QFont captionFont = option.font;
    captionFont.setPointSizeF(option.font.pointSizeF() * 0.8);
    const QFontMetricsF previewMetrics(previewFont), captionMetrics(captionFont);
    // Both lines are centred as one block, with a gap of 2 between them.
    const qreal block = previewMetrics.height() + 2 + captionMetrics.height();
    const qreal top = content.center().y() - block / 2;

    // Line breaks and runs of spaces become single spaces, so the preview fits on one line.
    QString preview = QString::fromStdString(clip.preview).simplified();
    painter->setFont(previewFont);
    painter->setPen(Theme::primaryText());
    painter->drawText(QRectF(textLeft, top, textWidth, previewMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      previewMetrics.elidedText(preview, Qt::ElideRight, textWidth));
    painter->setFont(captionFont);
    painter->setPen(Theme::tertiaryText());
    const QString caption = LibraryPresenter::rowCaption(clip, now_());
    painter->drawText(QRectF(textLeft, top + previewMetrics.height() + 2, textWidth, captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, captionMetrics.elidedText(caption, Qt::ElideRight, textWidth));
    painter->restore();
}

}  // namespace tovra
