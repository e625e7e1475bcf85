#include "ui/library/LibraryClipModel.h"

#include <QMimeData>

#include <algorithm>
#include <QPainter>
#include <QPainterPath>

#include "controller/ClipboardController.h"
#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/RowHighlight.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/ClipThumbnail.h"
#include "ui/clip/ThumbnailLoader.h"
#include "ui/library/LibraryDrag.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/library/LibraryThumbnails.h"

namespace tovra {

LibraryClipModel::LibraryClipModel(ClipboardController& controller, QObject* parent)
    : QAbstractListModel(parent), controller_(controller) {}

void LibraryClipModel::setClips(const std::vector<Clip>& clips) {
    // The rest of a list whose first clips are shown already: added below them, so nothing
    // on screen moves and the view keeps its place and selection.
    const auto sameClip = [](const Clip& a, const Clip& b) { return a == b; };
    if (!clips_.empty() && clips.size() > clips_.size() &&
        std::equal(clips_.begin(), clips_.end(), clips.begin(), sameClip)) {
        const auto first = static_cast<int>(clips_.size());
        beginInsertRows({}, first, static_cast<int>(clips.size()) - 1);
        clips_.insert(clips_.end(), clips.begin() + first, clips.end());
        for (std::size_t row = static_cast<std::size_t>(first); row < clips_.size(); ++row) {
            rows_.insert(clips_[row].id, static_cast<int>(row));
        }
        endInsertRows();
        return;
    }
    beginResetModel();
    clips_ = clips;
    rows_.clear();
    rows_.reserve(static_cast<qsizetype>(clips_.size()));
    for (std::size_t row = 0; row < clips_.size(); ++row) rows_.insert(clips_[row].id, static_cast<int>(row));
    endResetModel();
}

int LibraryClipModel::rowOf(std::int64_t id) const {
    return rows_.value(id, -1);
}

int LibraryClipModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(clips_.size());
}

QVariant LibraryClipModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Clip& item = clip(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return QString::fromStdString(item.preview);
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
    std::vector<ClipItemProvider> providers;
    for (const QModelIndex& index : indexes) {
        if (index.isValid()) providers.push_back(controller_.itemProvider(clip(index.row())));
    }
    return LibraryDrag::mimeData(providers).release();
}

// ---- rows

LibraryRowDelegate::LibraryRowDelegate(const LibraryClipModel& model, ClipViewContext& context,
                                       LibraryThumbnails& thumbnails, std::function<Timestamp()> now, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), context_(context), thumbnails_(thumbnails), now_(std::move(now)) {}

QSize LibraryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width() > 0 ? option.rect.width() : 300, rowHeight};
}

void LibraryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Clip& clip = model_.clip(index.row());
    painter->save();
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
    const qreal textWidth = std::max<qreal>(0, right - textLeft - 4);
    QFont previewFont = option.font;
    previewFont.setPointSizeF(previewFont.pointSizeF() * 1.0);
    QFont captionFont = option.font;
    captionFont.setPointSizeF(option.font.pointSizeF() * 0.8);
    const QFontMetricsF previewMetrics(previewFont), captionMetrics(captionFont);
    const qreal block = previewMetrics.height() + 2 + captionMetrics.height();
    const qreal top = content.center().y() - block / 2;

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
