#pragma once
#include <QListWidget>

#include <map>
#include <optional>

#include "core/Clip.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/library/LibrarySelection.h"

class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;

namespace tovra {

class AccessibilityPreferences;
class AppIconCache;
class LibraryState;

// The source list: Library (All Clips, Pinned), Types, Apps (only with sources) and
// Collections with the New Collection row. Choosing a row sets the state's selection;
// clip references dropped on Pinned pin the clips, on a collection file them. A reload
// updates the rows in place: the row under the pointer, the scroll position, the chosen row
// and the collection name being typed (with its focus) stay as they are.
class LibrarySidebar final : public QListWidget {
    Q_OBJECT

public:
    enum Role { RowRole = Qt::UserRole + 1, SelectionRole, LevelRole, BadgeRole, SymbolRole, TintRole, AppNameRole, KeyRole };
    using Row = LibraryPresenter::SidebarRow::Type;

    // Apps rows show the applications' icons from `appIcons`; drop rows animate unless the
    // user asked for less motion.
    LibrarySidebar(LibraryState& state, AppIconCache& appIcons, const AccessibilityPreferences& motion,
                   QWidget* parent = nullptr);

    // Brings the rows in line with the state's lists, in place.
    void syncRows();
    // The row that carries the selection, or -1.
    int rowFor(const LibrarySelection& selection) const;
    QLineEdit* collectionField() const { return field_; }
    QToolButton* newCollectionButton() const { return newButton_; }
    // The context menu of a collection row (tests open it without a mouse).
    void deleteCollectionAt(int row);
    // How far the drop row at `row` is targeted now (0 at rest, 1 under a drag).
    qreal dropLevel(int row) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildNewCollectionRow();
    QListWidgetItem* dropTargetAt(const QPoint& position) const;
    void setTargeted(QListWidgetItem* item);
    void animateLevel(QListWidgetItem* row, qreal target);
    void syncSelection();
    void syncNewCollectionRow();
    static void apply(QListWidgetItem& item, const LibraryPresenter::SidebarRow& row);

    LibraryState& state_;
    const AccessibilityPreferences& motion_;
    QWidget* newRow_ = nullptr;
    QStackedWidget* newStack_ = nullptr;
    QToolButton* newButton_ = nullptr;
    QLineEdit* field_ = nullptr;
    QListWidgetItem* targeted_ = nullptr;
    // The drop rows' running targeting motions, by row key.
    std::map<QString, QVariantAnimation*> levels_;
    bool syncing_ = false;
};

}  // namespace tovra
