#pragma once
#include <QListView>

#include <functional>

#include "ui/clip/ClipCard.h"

namespace tovra {

struct ClipViewContext;
class CardPreviewStore;
class ClipCardDelegate;
class LibraryClipModel;

// The library's grid: the shared clip cards, 196 points high, in as many columns of 200 to
// 248 points as fit, 16 points apart and 20 from the edges. Nothing is selected in it; a
// card's buttons and menus call the owner's actions (Quick Look opens by itself), and
// dragging a card carries the same data as a list row. Cards are painted, never built as
// widgets, so thousands of them scroll smoothly. Main thread only.
class LibraryCardGrid final : public QListView {
    Q_OBJECT

public:
    static constexpr int cardHeight = 196;
    static constexpr int minCardWidth = 200;
    static constexpr int maxCardWidth = 248;
    static constexpr int spacing = 16;
    static constexpr int margin = 20;

    using ActionsFor = std::function<ClipCardActions(const Clip&)>;

    LibraryCardGrid(ClipViewContext& context, LibraryClipModel& model, ActionsFor actionsFor, QWidget* parent = nullptr);
    ~LibraryCardGrid() override;

    // The card width for a viewport of the given width: as many columns of at least the
    // minimum width as fit, each at most the maximum width.
    static int cardWidth(int viewportWidth);
    // The card of the clip at `row`, in viewport coordinates.
    QRectF cardRect(int row) const;
    CardPreviewStore& previews() { return *store_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void layoutCards();
    void cardChanged(qint64 clipID);

    LibraryClipModel& model_;
    CardPreviewStore* store_ = nullptr;
    ClipCardDelegate* cards_ = nullptr;
    QPoint pressedAt_;
    QPersistentModelIndex pressed_;
};

}  // namespace tovra
