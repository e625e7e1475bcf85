#pragma once
#include <QStyledItemDelegate>

#include <functional>

#include "core/Types.h"

namespace tovra {

class LibraryClipModel;

// Paints one grid card: kind and age over the clip's preview, the source app and the marks
// at the foot. Cards are painted, never built as widgets, so 5,000 of them scroll smoothly.
class LibraryGridDelegate final : public QStyledItemDelegate {
public:
    static constexpr int cardHeight = 196;
    static constexpr int minCardWidth = 200;
    static constexpr int maxCardWidth = 248;
    static constexpr int spacing = 16;
    static constexpr int margin = 20;

    LibraryGridDelegate(const LibraryClipModel& model, std::function<Timestamp()> now, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card width for a grid viewport of the given width (cells of card width plus one
    // spacing): as many columns of at least the minimum width as fit, each at most the
    // maximum width.
    static int cardWidth(int viewportWidth);
    void setCardWidth(int width) { cardWidth_ = width; }

private:
    const LibraryClipModel& model_;
    std::function<Timestamp()> now_;
    int cardWidth_ = minCardWidth;
};

}  // namespace tovra
