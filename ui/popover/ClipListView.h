#pragma once
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Clip.h"
#include "ui/chrome/ListChangeMotion.h"
#include "ui/popover/ClipRowView.h"

namespace tovra {

class AccessibilityPreferences;
class Clock;
class EmptyStateView;

// The popover's scrolling list of clips: a fixed 340-pixel area whose rows are built only for
// what is in view. A small pool of rows is moved and handed new clips as the list scrolls, so
// a thousand clips cost as much as the dozen visible. Shows the empty state when there are
// no clips. Every change of the clips moves on the quick spring (ListChangeMotion): a row
// that joins moves in from above while fading in, a row that leaves fades out where it stood
// (a picture of it, which nothing can click), rows that stay glide to their new place; a
// change that comes while the last one moves starts every row from where it is drawn. The
// first clips after the list is built, and every change under Reduce Motion, show at once.
// Main thread only.
class ClipListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int listHeight = 340;
    static constexpr int rowSpacing = 2;
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 4;

    ClipListView(const AccessibilityPreferences& preferences, const Clock& clock, ClipboardController& controller,
                 RowThumbnailFactory thumbnails, ClipRowCallbacks callbacks, QWidget* parent = nullptr);
    ~ClipListView() override;

    // The clips, in order; rows are identified by the clip's id.
    void setClips(std::vector<Clip> clips);
    const std::vector<Clip>& clips() const { return clips_; }
    // The empty state's symbol and text, shown while there are no clips.
    void setEmptyState(const QString& symbol, const QString& message);
    EmptyStateView* emptyState() const { return empty_; }

    // The rows in view, top to bottom (for tests and renders).
    std::vector<ClipRowView*> visibleRows() const;
    ClipRowView* rowFor(std::int64_t clipID) const;
    // Scrolls so that the clip at `index` is at the top (as far as the list allows).
    void scrollToIndex(std::size_t index);
    // How many row widgets exist (the pool never grows past what fits in view).
    std::size_t rowWidgetCount() const { return pool_.size(); }

    // The motion of the last change: whether anything still moves, how the row of a clip is
    // drawn now, and the rows that left and still fade (their clip id, place and pose).
    bool isMoving() const { return motion_.running(); }
    ListChangeMotion::Pose rowPose(std::int64_t clipID) const;
    std::vector<ListChangeMotion::Ghost> leavingRows() const;
    // Where the row of the clip at `index` is drawn now, in viewport pixels: its place, moved
    // by its glide and, while it joins, by its way in from above.
    int rowTop(std::size_t index) const;
    // How far above its place a joining row is drawn, by the opacity of its join.
    static qreal entryOffset(qreal joinOpacity);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void updateScrollRange();
    void layoutRows();
    ClipRowView* takeRow();
    ListChangeMotion::Layout layoutNow() const;
    void paintLeavingRows();
    qint64 now() const { return motionClock_.elapsed(); }

    const AccessibilityPreferences& preferences_;
    const Clock& clock_;
    ClipboardController& controller_;
    RowThumbnailFactory thumbnails_;
    ClipRowCallbacks callbacks_;
    std::vector<Clip> clips_;
    std::vector<ClipRowView*> pool_;  // children of the viewport
    EmptyStateView* empty_ = nullptr;
    bool listed_ = false;  // the first clips show at once
    ListChangeMotion motion_;
    QElapsedTimer motionClock_;
    QTimer motionTick_;
    std::unordered_map<std::int64_t, QPixmap> leaving_;  // pictures of the rows that left
};

// The empty list: a symbol over one line of text, centred.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(QWidget* parent = nullptr);
    void set(const QString& symbol, const QString& message);
    QString symbol() const { return symbol_; }
    QString message() const { return message_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString message_;
};

}  // namespace tovra
