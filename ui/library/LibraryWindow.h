#pragma once
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

#include "core/Types.h"
#include "ui/chrome/RepeatClickGuard.h"
#include "ui/clip/ClipCard.h"
#include "ui/library/LibraryLoads.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/library/LibraryState.h"

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QToolButton;

namespace tovra {

struct ClipViewContext;
class ClipInspector;
class ConfirmationSheet;
class LibraryCardGrid;
class LibraryClipModel;
class LibraryDragSource;
class LibrarySidebar;
class LibraryThumbnails;
class LockedView;

// What the library window needs from the rest of the program.
struct LibraryServices {
    ClipboardController& controller;
    Settings& settings;
    ToastCenter& toasts;
    // The shared clip views' services (cards, inspector, thumbnails, app icons).
    ClipViewContext& clipViews;
    // The reads of the reloads; the controller's when absent.
    LibraryLoads* loads = nullptr;
    std::function<Timestamp()> now;
};

// The library window: sidebar, toolbar (title, bulk actions, search, view switch) and the
// detail pane (empty state, list with inspector, or grid). A thin view over LibraryState.
class LibraryWindow final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int minimumContentWidth = 880;
    static constexpr int minimumContentHeight = 560;

    // `beforeWidgets` runs with the state before the widgets are built: a first opening starts
    // its clip read there, so the read and the building go on at once.
    explicit LibraryWindow(LibraryServices services, QWidget* parent = nullptr,
                           const std::function<void(LibraryState&)>& beforeWidgets = {});
    ~LibraryWindow() override;

    LibraryState& state() { return *state_; }
    // While closed: lets go of the listed clips, their pictures and the inspected clip, which
    // the next opening reads and loads again, at the place the list was.
    void letGoWhileClosed();
    LibrarySidebar& sidebar() { return *sidebar_; }
    QListView& listView() { return *list_; }
    LibraryCardGrid& gridView() { return *grid_; }
    ClipInspector& inspector() { return *inspectorView_; }
    LibraryThumbnails& thumbnails() { return *thumbnails_; }
    LibraryDragSource& drags() { return *drags_; }
    QToolBar& toolbar() { return *toolbar_; }
    QLineEdit& searchField() { return *searchField_; }
    // Which page the detail pane shows.
    // `locked`: the vault is locked (the popover's words and its Unlock stand in for the list).
    enum class Page { empty, list, grid, locked };
    Page page() const;
    QString titleText() const;
    QString subtitleText() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    QPushButton& emptyAction() { return *emptyAction_; }
    LockedView& lockedView() { return *lockedPage_; }
    QString inspectorTitle() const;
    // The bulk group's actions, visible only when the group shows.
    QAction& pinAction() { return *pinAction_; }
    QAction& collectionAction() { return *collectionAction_; }
    QAction& deleteAction() { return *deleteAction_; }
    QAction& gridAction() { return *gridAction_; }
    QAction& listAction() { return *listAction_; }
    // What a grid card's buttons and menus do with its clip.
    ClipCardActions cardActions(const Clip& clip);
    // The row menu of one clip, as it would pop up.
    std::unique_ptr<QMenu> rowMenu(const Clip& clip);
    // The confirmation of a bulk delete while it is open.
    ConfirmationSheet* deleteConfirmation() const { return confirmation_; }

    // Starts the bulk delete: more than one clip, or one scrolled out of view, asks first.
    void deleteSelected();

signals:
    // The window was closed or hidden (its frame is worth saving).
    void hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildToolbar();
    QWidget* buildDetail();
    void syncClips();
    void syncSelected();
    void syncToolbar();
    void syncEmptyState();
    void syncInspector();
    void syncViewMode();
    void fillCollectionMenu(QMenu& menu, const std::vector<LibraryPresenter::MenuEntry>& items,
                            const std::function<void(std::optional<std::int64_t>)>& choose);
    void showRowMenu(const QPoint& position);
    // Whether a selected clip lies outside what the list shows.
    bool selectionOutOfView() const;
    // Scrolls the list so that the selected clip shows.
    void revealSelected();
    // The user's place in the list: the clip of the row at its top, and where that row starts.
    struct Place {
        std::int64_t clip = 0;
        int top = 0;
    };
    std::optional<Place> placeNow() const;
    // Scrolls the list back to the place; true when its clip is listed.
    bool restorePlace(const Place& place);
    // Runs `run` only while the vault is open.
    std::function<void()> whenOpen(std::function<void()> run);

    LibraryServices services_;
    std::unique_ptr<ControllerLoads> ownLoads_;
    std::unique_ptr<LibraryState> state_;
    LibraryClipModel* model_ = nullptr;
    LibraryDragSource* drags_ = nullptr;
    LibrarySidebar* sidebar_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    // The widest the heading shows a selection's title (a collection's name is of any length).
    static constexpr int maxTitleWidth = 320;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QAction* pinAction_ = nullptr;
    QAction* collectionAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* gridAction_ = nullptr;
    QAction* listAction_ = nullptr;
    QMenu* collectionMenu_ = nullptr;
    QStackedWidget* detail_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    LockedView* lockedPage_ = nullptr;
    QLabel* emptyMark_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyMessage_ = nullptr;
    QPushButton* emptyAction_ = nullptr;
    QWidget* listPage_ = nullptr;
    QListView* list_ = nullptr;
    LibraryCardGrid* grid_ = nullptr;
    QStackedWidget* inspector_ = nullptr;
    QLabel* placeholderTitle_ = nullptr;
    ClipInspector* inspectorView_ = nullptr;
    LibraryThumbnails* thumbnails_ = nullptr;
    ConfirmationSheet* confirmation_ = nullptr;
    // Delete, favourite and the row menu: one action per double click, on the clip aimed at.
    RepeatClickGuard clickGuard_;
    // Where the list was when a lock emptied it, until a whole list after the unlock shows it.
    std::optional<Place> keptPlace_;
    bool syncing_ = false;
};

}  // namespace tovra
