#pragma once
#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

#include <optional>
#include <unordered_set>
#include <vector>

#include "core/Clip.h"
#include "ui/chrome/ChoiceMarks.h"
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
}  // namespace LauncherRowMetrics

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
    LauncherRowDelegate(LauncherThumbnails& thumbnails, const ChoiceMarks& marks, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), thumbnails_(thumbnails), marks_(marks) {}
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
};

// The list view: paints the selection background that glides from row to row (with the
// snappy spring; at once under Reduce Motion), the ⏎ marks leaving and entering on the same
// clock, and keeps the selected row centred. While it glides it repaints only the rows the
// background and the marks pass over.
class LauncherListView final : public QListView {
    Q_OBJECT
public:
    LauncherListView(const AccessibilityPreferences& preferences, LauncherListModel& model,
                     LauncherThumbnails& thumbnails, QWidget* parent = nullptr);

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
    void wheelEvent(QWheelEvent* event) override;

private:
    QRectF contentRect(int row) const;
    void centre(int row, bool withMotion);
    // One frame of the glide at eased progress `clock`.
    void glideFrame(qreal clock);
    // The rows whose marks are drawn, in viewport coordinates.
    QRegion markRegion() const;

    // The clips of the rows on screen now (their thumbnails stay loaded).
    std::unordered_set<std::int64_t> visibleClipIDs() const;

    const AccessibilityPreferences& preferences_;
    LauncherListModel& model_;
    LauncherThumbnails& thumbnails_;
    ChoiceMarks marks_;
    // Runs the glide's eased progress 0 → 1; background and marks both follow it.
    QVariantAnimation animation_;
    QRectF glideFrom_;  // content coordinates
    QRectF glideTo_;
    QRectF glide_;
    // Runs the scroll offset to the centred selection.
    QVariantAnimation scroll_;
};

}  // namespace tovra
