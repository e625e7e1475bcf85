#pragma once
#include <QPoint>

#include <functional>

#include "ui/chrome/BackgroundDrag.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/gallery/FloatingShelfState.h"

class QLabel;
class QStackedWidget;
class QToolButton;

namespace tovra {

struct ClipViewContext;
class FloatingShelfList;
class LockedView;

// The pinned shelf's content, 136 × 440 on the frosted backdrop with corners of 16: a header
// ("Pinned" and the close button), a divider, then the tiles, the empty state or (while the
// vault is locked) the locked view. Dragging
// its background moves the window. Main thread only.
class FloatingShelfView final : public FrostedSurface {
    Q_OBJECT
public:
    FloatingShelfView(ClipViewContext& context, FloatingShelfLoads loads, std::function<void()> onClose,
                      QWidget* parent = nullptr);
    ~FloatingShelfView() override;

    FloatingShelfState& state() { return *state_; }
    FloatingShelfList& list() { return *list_; }
    QToolButton& closeButton() { return *close_; }
    // Whether the empty state shows instead of the tiles.
    bool showsEmptyState() const;
    QString emptyText() const;
    // Whether the locked view shows (the vault is locked), and the view.
    bool showsLockedState() const;
    LockedView& lockedView() { return *locked_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showClips();

    ClipViewContext& context_;
    FloatingShelfState* state_ = nullptr;
    FloatingShelfList* list_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* empty_ = nullptr;
    LockedView* locked_ = nullptr;
    QToolButton* close_ = nullptr;
    int dividerY_ = 0;
    BackgroundDrag drag_;
};

}  // namespace tovra
