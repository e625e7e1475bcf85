#pragma once
#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

#include <optional>
#include <vector>

#include "core/Clip.h"

namespace tovra {

class AccessibilityPreferences;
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
// matching snippets, whichever the launcher's mode shows.
class LauncherListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { headerRole = Qt::UserRole + 1, selectedRole };

    explicit LauncherListModel(const QuickPasteState& state, QObject* parent = nullptr);

    // Takes the state's current list (and recomputes the headers).
    void reload();
    void setSelection(int selection);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool snippetMode() const { return snippetMode_; }
    const Clip* clip(int row) const;
    const Snippet* snippet(int row) const;
    const std::optional<QString>& header(int row) const;
    int selection() const { return selection_; }

private:
    const QuickPasteState& state_;
    bool snippetMode_ = false;
    std::vector<Clip> clips_;
    std::vector<Snippet> snippets_;
    std::vector<std::optional<QString>> headers_;
    int selection_ = 0;
};

// Paints QuickPasteRow (clip rows with their headers) and SnippetRow; the selection fill is
// the list's gliding background, so rows only add the hover tint and the ⏎ mark.
class LauncherRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LauncherRowDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static void paintClipRow(QPainter& painter, const QRect& rect, const Clip& clip, bool selected, bool hovered);
    static void paintSnippetRow(QPainter& painter, const QRect& rect, const Snippet& snippet, bool selected, bool hovered);
    static void paintHeader(QPainter& painter, const QRect& rect, const QString& text);
};

// The list view: paints the selection background that glides from row to row (with the
// snappy spring; at once under Reduce Motion) and keeps the selected row centred.
class LauncherListView final : public QListView {
    Q_OBJECT
public:
    LauncherListView(const AccessibilityPreferences& preferences, LauncherListModel& model, QWidget* parent = nullptr);

    // Moves the background to the model's selection; `animated` false jumps.
    void followSelection(bool animated);
    // The row part (without its header) of `row`, in viewport coordinates.
    QRect rowRect(int row) const;
    QRectF glideRect() const { return glide_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF contentRect(int row) const;

    const AccessibilityPreferences& preferences_;
    LauncherListModel& model_;
    QVariantAnimation animation_;
    QRectF glide_;  // content coordinates
};

}  // namespace tovra
