#pragma once
#include <QAbstractScrollArea>
#include <QVariantAnimation>

#include <memory>
#include <set>
#include <vector>

#include "core/Clip.h"
#include "ui/popover/ClipRowView.h"

namespace tovra {

class AccessibilityPreferences;
class Clock;
class EmptyStateView;

// The popover's scrolling list of clips: a fixed 340-pixel area whose rows are built only for
// what is in view. A small pool of rows is moved and handed new clips as the list scrolls, so
// a thousand clips cost as much as the dozen visible. Shows the empty state when there are
// no clips. Main thread only.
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

    // The clips, in order; rows are identified by the clip's id. New ids slide in from above
    // while fading in (at once under Reduce Motion).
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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void updateScrollRange();
    void layoutRows();
    ClipRowView* takeRow();

    const AccessibilityPreferences& preferences_;
    const Clock& clock_;
    ClipboardController& controller_;
    RowThumbnailFactory thumbnails_;
    ClipRowCallbacks callbacks_;
    std::vector<Clip> clips_;
    std::vector<ClipRowView*> pool_;  // children of the viewport
    EmptyStateView* empty_ = nullptr;
    std::set<std::int64_t> entering_;
    qreal entrance_ = 1;
    QVariantAnimation entranceAnimation_;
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
