#pragma once
#include <QAbstractButton>
#include <QVariantAnimation>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/Clip.h"
#include "transforms/Transform.h"
#include "ui/chrome/ShapedLine.h"
#include "ui/popover/ClipRowPresenter.h"
#include "ui/popover/RowThumbnail.h"

class QFontMetrics;
class QMenu;

namespace tovra {

class AccessibilityPreferences;
class Clock;
class SymbolButton;
namespace RowHighlight {
class State;
}

// What a row does; each runs the controller's operation for the row's clip. The row calls
// them on the main thread, once per gesture, and never waits for their outcome.
struct ClipRowCallbacks {
    std::function<void(const Clip&)> onPaste;
    std::function<void(const Clip&)> onCopy;
    std::function<void(const Clip&)> onTogglePin;
    std::function<void(const Clip&)> onDelete;
    std::function<void(const Clip&, Transform)> onTransform;
};

// One row of the popover's recent-clip list: thumbnail, one line of preview, source
// application and age; three circular actions while the pointer is over it, otherwise the
// secret and favourite markers. A primary click anywhere but on an action pastes; a
// secondary click opens the context menu. Rows are reused while the list scrolls
// (setClip). Main thread only.
class ClipRowView : public QAbstractButton {
    Q_OBJECT
public:
    // Layout, in device-independent pixels.
    static constexpr int thumbnailSize = 28;
    static constexpr int spacing = 10;
    static constexpr int textSpacing = 2;
    static constexpr int minSpacer = 8;
    static constexpr int verticalPadding = 7;
    static constexpr int horizontalPadding = 8;
    static constexpr int actionDisc = 22;
    static constexpr int actionGlyph = 11;
    static constexpr int trailingSpacing = 4;
    static constexpr int markerSize = 10;
    static constexpr qreal actionsLeaveScale = 0.85;

    ClipRowView(const AccessibilityPreferences& preferences, const Clock& clock, ClipboardController& controller,
                const RowThumbnailFactory& thumbnails, ClipRowCallbacks callbacks, QWidget* parent = nullptr);
    ~ClipRowView() override;

    // Shows `clip`. A changed favourite flag of the same clip bounces the favourite action.
    void setClip(const Clip& clip);
    const Clip& clip() const { return clip_; }

    bool isHovering() const { return hovering_; }
    void setHovering(bool hovering);
    // 0 = markers shown, 1 = actions shown; in between while they swap.
    qreal actionsShown() const { return swap_; }
    const std::array<SymbolButton*, 3>& hoverButtons() const { return buttons_; }
    QString sourceLineText() const;  // as drawn, for tests and accessibility

    // The context menu for the clip shown now; its actions call the callbacks for that clip,
    // whatever the row shows by the time one is chosen.
    std::unique_ptr<QMenu> makeContextMenu();

    // The whole row, thumbnail and buttons included, at `opacity` (1: as it is).
    void setFade(qreal opacity);
    qreal fade() const { return fade_; }

    static int rowHeight();
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void run(ClipRowPresenter::RowAction action, Clip clip);
    void layoutTrailing();
    void applySwap(qreal value);
    int trailingWidth() const;
    std::vector<std::pair<QRect, ClipRowPresenter::Marker>> markerRects() const;
    // The preview on one line, line breaks and tabs made spaces.
    const QString& onelinePreview();

    const AccessibilityPreferences& preferences_;
    const Clock& clock_;
    ClipRowCallbacks callbacks_;
    Clip clip_;
    bool hasClip_ = false;
    bool hovering_ = false;
    qreal swap_ = 0;
    qreal fade_ = 1;
    struct OnelinePreview {
        std::string preview;
        QString text;  // of an empty preview, empty
    };
    OnelinePreview oneline_;
    // The texts as last drawn, shaped once for every repaint that draws them unchanged.
    ShapedLine previewLine_, nameLine_, dotLine_, ageLine_;
    RowThumbnail* thumbnail_ = nullptr;
    std::array<SymbolButton*, 3> buttons_{};
    std::unique_ptr<RowHighlight::State> highlight_;
    QVariantAnimation swapAnimation_;
};

}  // namespace tovra
