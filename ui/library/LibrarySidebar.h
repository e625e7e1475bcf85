#pragma once
#include <QListWidget>

#include <optional>

#include "core/Clip.h"
#include "ui/library/LibrarySelection.h"

class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace tovra {

class AppIconCache;
class LibraryState;

// The source list: Library (All Clips, Pinned), Types, Apps (only with sources) and
// Collections with the New Collection row. Choosing a row sets the state's selection;
// clip references dropped on Pinned pin the clips, on a collection file them.
class LibrarySidebar final : public QListWidget {
    Q_OBJECT

public:
    enum Role { RowRole = Qt::UserRole + 1, SelectionRole, TargetedRole, BadgeRole, SymbolRole, TintRole, AppNameRole };
    enum class Row { header, all, pinned, kind, app, collection, newCollection };

    // Apps rows show the applications' icons from `appIcons`.
    LibrarySidebar(LibraryState& state, AppIconCache& appIcons, QWidget* parent = nullptr);

    // Rebuilds the rows from the state's lists.
    void rebuild();
    // The row that carries the selection, or -1.
    int rowFor(const LibrarySelection& selection) const;
    QLineEdit* collectionField() const { return field_; }
    QToolButton* newCollectionButton() const { return newButton_; }
    // The context menu of a collection row (tests open it without a mouse).
    void deleteCollectionAt(int row);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidgetItem* dropTargetAt(const QPoint& position) const;
    void setTargeted(QListWidgetItem* item);
    void syncSelection();
    void syncNewCollectionRow();
    void addRow(Row row, const QString& title, const QString& symbol, std::optional<LibrarySelection> selection,
                std::int64_t badge = 0, QColor tint = {});
    void addAppRow(const SourceSummary& source);

    LibraryState& state_;
    QWidget* newRow_ = nullptr;
    QStackedWidget* newStack_ = nullptr;
    QToolButton* newButton_ = nullptr;
    QLineEdit* field_ = nullptr;
    QListWidgetItem* targeted_ = nullptr;
    bool rebuilding_ = false;
};

}  // namespace tovra
