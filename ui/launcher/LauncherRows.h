#pragma once
#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Clip.h"
#include "ui/chrome/ChoiceMarks.h"
#include "ui/chrome/ListChangeOverlay.h"
#include "ui/launcher/LauncherText.h"

namespace tovra {

class AccessibilityPreferences;
class LauncherThumbnails;
class QuickPasteState;

// Row sizes of the launcher list (device-independent pixels).
namespace LauncherRowMetrics {
constexpr int rowHeight = 46;
constexpr int headerHeight = 28;
constexpr int thumbnailSize = 26;
constexpr int listInset = 8;
constexpr int rowSpacing = 2;
// The height of a row's item: the row, the gap below it and, above it, its header if it has one.
constexpr int itemHeight(bool header) { return rowHeight + rowSpacing + (header ? headerHeight : 0); }
}  // namespace LauncherRowMetrics

// The clip rows as the change motion sees them: each row's item (with its header) stacked from
// the top of the list, scrolled by `scroll`, in a viewport `viewport` high.
ListChangeMotion::Layout launcherRowsLayout(const std::vector<qint64>& ids, const std::vector<bool>& headers,
                                            double scroll, double viewport);

// The list's rows as the delegate paints them: clips (with their section headers) or the
// matching snippets, whichever the launcher's mode shows. The clips are the state's own
// list (not copied); a header's text is formatted only when it is drawn.
class LauncherListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { headerRole = Qt::UserRole + 1, selectedRole };

    explicit LauncherListModel(const QuickPasteState& state, QObject* parent = nullptr);

    // Takes the state's current list (and places the headers).
    void reload();
    void setSelection(int selection);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool snippetMode() const { return snippetMode_; }
    const Clip* clip(int row) const;
    const Snippet* snippet(int row) const;
    // The id of the clip or snippet shown in `row` (none outside the list).
    std::optional<std::int64_t> rowKey(int row) const;
    bool hasHeader(int row) const;
    std::optional<QString> header(int row) const;
    int selection() const { return selection_; }

private:
    const QuickPasteState& state_;
    bool snippetMode_ = false;
    int clipCount_ = 0;
    std::vector<Snippet> snippets_;
    std::vector<bool> breaks_;
    mutable LauncherText::SectionLabels labels_;
    Timestamp now_{};
    int selection_ = 0;
};

// Paints QuickPasteRow (clip rows with their headers) and SnippetRow; the selection fill is
// the list's gliding background, so rows only add the hover tint and the ⏎ mark, which
// `marks` poses (full size on the selected row at rest).
class LauncherRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `pose`: how the row of a clip is drawn now (moved down, faded) while the list changes.
    LauncherRowDelegate(LauncherThumbnails& thumbnails, const ChoiceMarks& marks,
                        std::function<ListChangeMotion::Pose(std::int64_t)> pose, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), thumbnails_(thumbnails), marks_(marks), pose_(std::move(pose)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // `mark` is how far the ⏎ mark has entered (0 none, 1 full size).
    void paintClipRow(QPainter& painter, const QRect& rect, const Clip& clip, qreal mark, bool hovered) const;
    static void paintSnippetRow(QPainter& painter, const QRect& rect, const Snippet& snippet, qreal mark, bool hovered);
    static void paintHeader(QPainter& painter, const QRect& rect, const QString& text);
    // Where the ⏎ mark of the row drawn in `row` sits (its size at rest).
    static QRect returnMarkRect(const QRect& row);

private:
    LauncherThumbnails& thumbnails_;
    const ChoiceMarks& marks_;
    std::function<ListChangeMotion::Pose(std::int64_t)> pose_;
};

// The list view: paints the selection background that glides from row to row (with the
// snappy spring; at once under Reduce Motion), the ⏎ marks leaving and entering on the same
// clock, and keeps the selected row centred. While it glides it repaints only the rows the
// background and the marks pass over. When the clips change, the rows move on the quick
// spring: rows that stay glide from where they were drawn, rows that go fade where they stood
// (taking no clicks) and new rows fade in; none of it under Reduce Motion or between clips and
// snippets.
class LauncherListView final : public QListView {
    Q_OBJECT
public:
    LauncherListView(const AccessibilityPreferences& preferences, LauncherListModel& model,
                     LauncherThumbnails& thumbnails, QWidget* parent = nullptr);

    // Takes the model's new rows and puts the selection in place (no glide, no scrolling).
    void reload();
    bool changeRunning() const { return motion_.running(); }
    // How the row of clip `id` is drawn now.
    ListChangeMotion::Pose rowPose(std::int64_t id) const;
    // The rows that went and are still fading, as drawn now (viewport coordinates).
    struct LeavingRow {
        std::int64_t id = 0;
        QRectF rect;
        qreal opacity = 0;
    };
    std::vector<LeavingRow> leavingRows() const;
    // A row drawn somewhere else than its place (gliding, or one that went) takes no clicks,
    // nor does a section header.
    QModelIndex indexAt(const QPoint& point) const override;

    // Moves the background to the model's selection (`glide` false jumps) and centres its row,
    // scrolling there with the snappy spring when `scrollWithMotion` (at once under Reduce Motion).
    void followSelection(bool glide, bool scrollWithMotion);
    bool isScrolling() const { return scroll_.state() == QAbstractAnimation::Running; }
    // The row part (without its header) of `row`, in viewport coordinates.
    QRect rowRect(int row) const;
    QRectF glideRect() const { return glide_; }
    bool isGliding() const { return animation_.state() == QAbstractAnimation::Running; }
    // How far the ⏎ mark of `row` has entered (0 none, 1 full size).
    qreal returnMarkProgress(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QRectF contentRect(int row) const;
    void centre(int row, bool withMotion);
    // Whether the whole row is in the viewport; scrolls the least that shows it whole.
    bool rowInView(int row) const;
    void bringIntoView(int row);
    // Moves the background to the model's selection (`glide` false jumps), scrolling nothing.
    void placeBackground(bool glide);
    // One frame of the glide at eased progress `clock`.
    void glideFrame(qreal clock);
    // The rows whose marks are drawn, in viewport coordinates.
    QRegion markRegion() const;

    // The clips of the rows on screen now (their thumbnails stay loaded).
    std::unordered_set<std::int64_t> visibleClipIDs() const;
    ListChangeMotion::Layout motionLayout() const;
    // Rows that went (under the others) or rows gliding in from beyond the edge (over them).
    void paintMotion(QPainter& painter, bool leaving);

    const AccessibilityPreferences& preferences_;
    LauncherListModel& model_;
    LauncherThumbnails& thumbnails_;
    ChoiceMarks marks_;
    bool passingOn_ = false;  // the press held down went to no row: it is the launcher's
    // Runs the glide's eased progress 0 → 1; background and marks both follow it.
    QVariantAnimation animation_;
    QRectF glideFrom_;  // content coordinates
    QRectF glideTo_;
    QRectF glide_;
    // Runs the scroll offset to the centred selection.
    QVariantAnimation scroll_;
    // The clip selected before a reload that kept the user's place: the selection moving to
    // its new row follows it without scrolling.
    std::optional<std::int64_t> keptSelection_;
    bool keptInView_ = false;  // and whether its row was whole in view before
    // Changes of the clips, on motionClock_; what a row that went needs to be drawn.
    struct Gone {
        Clip clip;
        std::optional<QString> header;
    };
    std::vector<ListChangeOverlay<Gone>::Leaving> leavingItems() const;
    ListChangeOverlay<Gone> motion_;
    QElapsedTimer motionClock_;
    QTimer motionTick_;
    // The clip rows as last taken (none in snippet mode), and the rows drawn in the last paint.
    std::vector<qint64> rowIDs_;
    std::vector<bool> rowHeaders_;
    mutable std::unordered_map<qint64, Gone> onScreen_;
};

}  // namespace tovra
