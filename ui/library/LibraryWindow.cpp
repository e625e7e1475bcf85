/*
 * Builds the library's window (toolbar, sidebar and a stack of detail pages) and keeps it in step
 * with a LibraryState, which holds what is listed, searched and selected. User input goes to the
 * state or straight to the clipboard controller; the state's signals come back to the sync
 * methods, which copy the state into the widgets. While they do so, syncing_ keeps the list's own
 * selection signals from being taken for the user's choice. List and grid share one model, and the
 * lock, the answer of the last read and the view mode decide which page is up. Showing and hiding
 * the window opens and closes the state, and the list's scroll place is kept across a lock or a
 * release of the clips.
 */
#include "ui/library/LibraryWindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "ui/chrome/BrandMark.h"
#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/ItemCopyKey.h"
#include "ui/chrome/LockedView.h"
#include "ui/chrome/MenuText.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/TraceLines.h"
#include "ui/chrome/ViewText.h"
#include "ui/library/LibraryClipModel.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipInspector.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/library/LibraryCardGrid.h"
#include "ui/library/LibraryDrag.h"
#include "ui/library/LibraryThumbnails.h"
#include "ui/library/LibrarySidebar.h"
#include "ui/onboarding/ConfirmationSheet.h"

namespace tovra {

namespace {

// The scale multiplies the default font's point size, so 1.15 on a 10 point font gives 11.5. The
// label is made without a parent; the layout or widget it is added to takes ownership.
QLabel* makeLabel(const QString& text, qreal scale, QColor colour, bool bold = false) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);  // collection names come from the user
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    if (bold) font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Both steps are needed for the window's dark background to show through: the transparent Base
// colour, and a viewport that no longer fills itself before painting.
void makeTransparent(QAbstractItemView& view) {
    QPalette clear = view.palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    view.setPalette(clear);
    view.viewport()->setAutoFillBackground(false);
    view.setFrameShape(QFrame::NoFrame);
}

// The list of rows: its content keeps a margin inside the scroll area, and its drags go
// through the library's drag source.
class RowListView final : public QListView {
public:
    // The right margin is 0 so that the viewport reaches the scroll bar. Both references are
    // borrowed: the window creates the drag source and the model before it builds this list.
    RowListView(int margin, LibraryDragSource& drags, const LibraryClipModel& model)
        : drags_(drags), model_(model) {
        setViewportMargins(margin, margin, 0, margin);
    }

protected:
    // A right click opens the row menu of the row under it and leaves the selection alone.
    void mousePressEvent(QMouseEvent* event) override {
        // Keeping the press from QListView does not stop the menu, because Qt delivers the context
        // menu request as an event of its own, which ends in showRowMenu().
        if (event->button() == Qt::RightButton) return event->accept();
        QListView::mousePressEvent(event);
    }

    // Replaces Qt's drag entirely, so the offered drop actions are ignored and the library's drag
    // source decides what is carried.
    void startDrag(Qt::DropActions) override {
        QModelIndexList chosen = selectionModel()->selectedRows();
        // The selection model gives rows in the order of its ranges, which follows how they were
        // picked. Sorting by row makes the dragged clips follow the list from top to bottom.
        std::sort(chosen.begin(), chosen.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        std::vector<Clip> clips;
        for (const QModelIndex& index : chosen) clips.push_back(model_.clip(index.row()));
        drags_.drag(clips, *this);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // While the dragged clip's content is read, the held button selects nothing.
        if (drags_.pending()) return;
        // Qt's own handling extends the selection under a held button and begins drags through
        // startDrag().
        QListView::mouseMoveEvent(event);
    }

private:
    LibraryDragSource& drags_;
    const LibraryClipModel& model_;
};

// The set drops duplicates and puts the ids in ascending order, whatever order the rows were
// selected in, which is the form LibraryState::setSelected() takes.
std::set<std::int64_t> idsOf(const QModelIndexList& indexes) {
    std::set<std::int64_t> ids;
    for (const QModelIndex& index : indexes) ids.insert(index.data(LibraryClipModel::IdRole).toLongLong());
    return ids;
}

}  // namespace

// The order matters: services and state first, then the model and the drag source, then the
// widgets that use them, then the connections, and last a sync of everything.
LibraryWindow::LibraryWindow(LibraryServices services, QWidget* parent,
                             const std::function<void(LibraryState&)>& beforeWidgets)
    : QMainWindow(parent), services_(std::move(services)) {
    // The row delegate is handed this clock in buildDetail(), so an absent one must be filled in
    // before the widgets are built.
    if (!services_.now) services_.now = [] { return std::chrono::system_clock::now(); };
    LibraryLoads* loads = services_.loads;
    // Loads passed in by the caller stay the caller's. Only the fallback made here is owned by the
    // window, and the state and the drag source both use the same object.
    if (!loads) {
        ownLoads_ = std::make_unique<ControllerLoads>(services_.controller);
        loads = ownLoads_.get();
    }
    state_ = std::make_unique<LibraryState>(services_.controller, services_.settings, services_.toasts, *loads);
    // The hook sees a complete state but no widgets. Changes it makes reach no slot of the window,
    // and the syncs at the end of the constructor pick them up.
    if (beforeWidgets) beforeWidgets(*state_);

    setWindowTitle(QStringLiteral("Tovra Library"));
    setPalette(Theme::darkPalette());
    setAutoFillBackground(true);
    model_ = new LibraryClipModel(this);
    drags_ = new LibraryDragSource(*loads, this);

    // The syncs write to the toolbar's labels and actions as well as to the detail pages, so both
    // have to exist before the first signal is connected.
    buildToolbar();
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    sidebar_ = new LibrarySidebar(*state_, services_.clipViews.appIcons, services_.clipViews.accessibility);
    sidebar_->setMinimumWidth(210);
    sidebar_->setMaximumWidth(300);
    new ItemCopyKey(*sidebar_, {});  // a label is nothing to copy
    split->addWidget(sidebar_);
    split->addWidget(buildDetail());
    // Only the detail side has a stretch factor, so it takes the extra width when the window
    // grows, while the sidebar stays between 210 and 300 pixels.
    split->setStretchFactor(1, 1);
    split->setSizes({236, 804});
    split->setMinimumSize(minimumContentWidth, minimumContentHeight);
    setCentralWidget(split);

    connect(state_.get(), &LibraryState::clipsChanged, this, &LibraryWindow::syncClips);
    connect(state_.get(), &LibraryState::selectedChanged, this, &LibraryWindow::syncSelected);
    connect(state_.get(), &LibraryState::viewModeChanged, this, &LibraryWindow::syncViewMode);
    connect(state_.get(), &LibraryState::listsChanged, this, &LibraryWindow::syncToolbar);
    // Another sidebar entry changes the heading and may change the words of the empty page. The
    // clips themselves arrive later, through clipsChanged.
    connect(state_.get(), &LibraryState::selectionChanged, this, [this] {
        syncToolbar();
        syncEmptyState();
    });
    connect(state_.get(), &LibraryState::searchChanged, this, &LibraryWindow::syncEmptyState);
    connect(state_.get(), &LibraryState::revealSelected, this, &LibraryWindow::revealSelected);
    connect(&services_.controller, &ClipboardController::isUnlockedChanged, this, [this] {
        // A question asked of the clips the lock took is no question after it.
        if (!services_.controller.isUnlocked() && confirmation_) confirmation_->reject();
        syncViewMode();
    });
    // Shows the state as it is now, since nothing that happened before the connections was
    // signalled here. The page is chosen first, then syncClips() fills the model, the selection,
    // the toolbar and the inspector.
    syncViewMode();
    syncClips();
}

LibraryWindow::~LibraryWindow() = default;

void LibraryWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimising. Only a
    // show made by the application opens the state, which starts the reading.
    if (!event->spontaneous()) state_->setOpen(true);
}

void LibraryWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // Closed, not minimised: nothing is read until it is shown again.
    if (!event->spontaneous()) state_->setOpen(false);
    // Emitted for each hide event, including the spontaneous ones that leave the state open.
    emit hidden();
}

// Creates the heading, the bulk actions, the search field and the view switch. Texts, check marks
// and visibility are left to syncToolbar() and syncViewMode().
void LibraryWindow::buildToolbar() {
    toolbar_ = addToolBar(QStringLiteral("Library"));
    toolbar_->setObjectName(QStringLiteral("TovraLibraryToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);

    auto* heading = new QWidget;
    auto* headingLayout = new QVBoxLayout(heading);
    headingLayout->setContentsMargins(8, 2, 16, 2);
    headingLayout->setSpacing(0);
    title_ = makeLabel({}, 1.15, Theme::primaryText(), true);
    subtitle_ = makeLabel({}, 0.85, Theme::secondaryText());
    headingLayout->addWidget(title_);
    headingLayout->addWidget(subtitle_);
    toolbar_->addWidget(heading);

    // This spacer and the trailing one share the free width, which centres the bulk actions
    // between heading and search. When those actions are hidden, the spacers still hold the search
    // field at the right.
    auto* leading = new QWidget;
    leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(leading);

    pinAction_ = toolbar_->addAction(SymbolIcon::icon(QStringLiteral("pin.fill"), Theme::primaryText(), 16),
                                     QStringLiteral("Pin"));
    connect(pinAction_, &QAction::triggered, this, [this] { state_->pinSelected(); });
    collectionMenu_ = new QMenu(this);
    // The menu is filled anew at each opening, so it offers the collections as they are then.
    // Clearing it first removes the entries of the opening before.
    connect(collectionMenu_, &QMenu::aboutToShow, this, [this] {
        collectionMenu_->clear();
        // Files the clips selected when the menu opened, whatever a reload selects meanwhile.
        fillCollectionMenu(*collectionMenu_, LibraryPresenter::collectionItems(state_->collections()),
                           [this, ids = state_->bulkTargets()](std::optional<std::int64_t> id) {
                               state_->assignSelected(id, ids);
                           });
    });
    collectionAction_ = toolbar_->addAction(
        SymbolIcon::icon(QStringLiteral("folder.badge.plus"), Theme::primaryText(), 16), QStringLiteral("Add to Collection"));
    collectionAction_->setMenu(collectionMenu_);
    if (auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(collectionAction_))) {
        // The action has no handler of its own, so a click anywhere on the button opens the menu
        // instead of triggering something that does nothing.
        button->setPopupMode(QToolButton::InstantPopup);
    }
    deleteAction_ = toolbar_->addAction(SymbolIcon::icon(QStringLiteral("trash"), Theme::danger(), 16),
                                        QStringLiteral("Delete"));
    // Goes through the window and not straight to the state as Pin does, because a delete may
    // first need a question that depends on what is visible.
    connect(deleteAction_, &QAction::triggered, this, &LibraryWindow::deleteSelected);

    auto* trailing = new QWidget;
    trailing->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(trailing);

    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("LibrarySearch"));
    searchField_->setPlaceholderText(QStringLiteral("Search the library"));
    searchField_->setClearButtonEnabled(true);
    searchField_->addAction(SymbolIcon::icon(QStringLiteral("magnifyingglass"), Theme::secondaryText(), 14),
                            QLineEdit::LeadingPosition);
    searchField_->setFixedWidth(220);
    // textChanged also fires for the clear button, so emptying the field that way resets the
    // state's search just like deleting the text by hand.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) { state_->setSearch(text); });
    toolbar_->addWidget(searchField_);

    // The view switch: grid first, list second.
    auto* modes = new QActionGroup(this);
    modes->setExclusive(true);
    gridAction_ = new QAction(SymbolIcon::icon(QStringLiteral("square.grid.2x2"), Theme::primaryText(), 16),
                              QStringLiteral("Grid"), modes);
    listAction_ = new QAction(SymbolIcon::icon(QStringLiteral("list.bullet"), Theme::primaryText(), 16),
                              QStringLiteral("List"), modes);
    for (QAction* action : {gridAction_, listAction_}) {
        action->setCheckable(true);
        action->setToolTip(QStringLiteral("Switch between grid and list"));
        toolbar_->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(action))) {
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    }
    // The connection uses triggered and not toggled: syncViewMode() sets the check marks with
    // setChecked(), which does not emit triggered, so a sync never sets the mode again.
    connect(gridAction_, &QAction::triggered, this, [this] { state_->setViewMode(LibraryViewMode::grid); });
    connect(listAction_, &QAction::triggered, this, [this] { state_->setViewMode(LibraryViewMode::list); });
}

// Fills the stack with the empty, locked, list and grid pages. Pages are told apart by their
// widget and not by index, so their order here is free; syncViewMode() chooses the one shown.
QWidget* LibraryWindow::buildDetail() {
    detail_ = new QStackedWidget;

    // Empty state.
    emptyPage_ = new QWidget;
    auto* emptyLayout = new QVBoxLayout(emptyPage_);
    emptyLayout->setContentsMargins(80, 24, 80, 24);
    emptyLayout->addStretch(1);
    emptyMark_ = new QLabel;
    emptyMark_->setPixmap(BrandMark::pixmap(46, devicePixelRatioF()));
    emptyMark_->setAlignment(Qt::AlignCenter);
    emptyTitle_ = makeLabel({}, 1.35, Theme::primaryText(), true);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyMessage_ = makeLabel({}, 1.0, Theme::secondaryText());
    emptyMessage_->setAlignment(Qt::AlignCenter);
    emptyMessage_->setWordWrap(true);
    emptyAction_ = new QPushButton;
    emptyAction_->setDefault(true);
    QPalette accent = emptyAction_->palette();
    accent.setColor(QPalette::Button, Theme::accent());
    accent.setColor(QPalette::ButtonText, Theme::onAccent());
    emptyAction_->setPalette(accent);
    // The action is worked out again at the click with the same call syncEmptyState() uses, so it
    // follows the entry and search of that moment. With no action to offer, a click does nothing.
    connect(emptyAction_, &QPushButton::clicked, this, [this] {
        const auto empty = LibraryPresenter::emptyState(state_->selection(), state_->search(),
                                                        services_.controller.maccyAvailable());
        if (empty.action == LibraryPresenter::EmptyState::Action::captureScreenshot) {
            services_.controller.captureScreenshot();
        } else if (empty.action == LibraryPresenter::EmptyState::Action::importFromMaccy) {
            services_.controller.importFromMaccy();
        }
    });
    emptyLayout->addWidget(emptyMark_, 0, Qt::AlignHCenter);
    emptyLayout->addSpacing(10);
    emptyLayout->addWidget(emptyTitle_, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(emptyMessage_);  // wrapped labels get their height only without an alignment
    emptyLayout->addSpacing(10);
    emptyLayout->addWidget(emptyAction_, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    detail_->addWidget(emptyPage_);

    // While the vault is locked an empty list is no empty library: the popover's words and
    // its Unlock.
    lockedPage_ = new LockedView(&services_.clipViews.accessibility,
                                 LockedView::Look{.markSize = 46, .titlePixels = 18, .textPixels = 13, .spacing = 12,
                                                  .margins = {80, 24, 80, 24}, .buttonWidth = 220});
    lockedPage_->follow(services_.controller);
    detail_->addWidget(lockedPage_);

    // List with the inspector beside it.
    auto* listSplit = new QSplitter(Qt::Horizontal);
    listSplit->setChildrenCollapsible(false);
    listSplit->setHandleWidth(1);
    list_ = new RowListView(6, *drags_, *model_);
    list_->setObjectName(QStringLiteral("LibraryList"));
    list_->setModel(model_);
    // Must exist before the delegate, which paints its rows' pictures from it. It is a child of
    // the list and goes with it.
    thumbnails_ = new LibraryThumbnails(services_.clipViews, LibraryRowDelegate::thumbnailSize, list_);
    list_->setItemDelegate(new LibraryRowDelegate(*model_, services_.clipViews, *thumbnails_, services_.now, list_));
    connect(thumbnails_, &LibraryThumbnails::changed, list_, [this](qint64 id) {
        // A picture can finish after its clip has left the list. The model then gives a negative
        // row and nothing is painted; otherwise only that one row is.
        const int row = model_->rowOf(id);
        if (row >= 0) list_->viewport()->update(list_->visualRect(model_->index(row)));
    });
    // An icon may belong to several visible rows, so the whole viewport is repainted. The empty
    // qOverload picks the update() that takes no arguments.
    connect(&services_.clipViews.appIcons, &AppIconCache::iconFound, list_->viewport(), qOverload<>(&QWidget::update));
    // Qt then measures one row and uses its size for all, which keeps layout quick for thousands
    // of clips. It holds only while the delegate gives every row the same height.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setDragEnabled(true);
    list_->setDragDropMode(QAbstractItemView::DragOnly);
    list_->setMouseTracking(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setMinimumWidth(260);
    list_->setMaximumWidth(380);
    makeTransparent(*list_);
    connect(list_, &QListView::customContextMenuRequested, this, &LibraryWindow::showRowMenu);
    // Connected after setModel(), which gives the view a new selection model. Without the syncing_
    // check, rows leaving the list during a sync would be written back to the state as if the user
    // had deselected them.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!syncing_) state_->setSelected(idsOf(list_->selectionModel()->selectedIndexes()));
    });
    // Index 0 is the placeholder and index 1 the inspector, by the order of the addWidget() calls
    // below. syncInspector() and inspectorTitle() rely on those numbers.
    inspector_ = new QStackedWidget;
    inspector_->setMinimumWidth(300);
    auto* placeholder = new QWidget;
    auto* placeholderLayout = new QVBoxLayout(placeholder);
    placeholderLayout->setContentsMargins(40, 24, 40, 24);
    placeholderLayout->addStretch(1);
    auto* placeholderIcon = new QLabel;
    placeholderIcon->setPixmap(
        SymbolIcon::pixmap(QStringLiteral("square.on.square"), 36, Theme::tertiaryText(), devicePixelRatioF()));
    placeholderTitle_ = makeLabel({}, 1.2, Theme::primaryText(), true);
    // The message is set once, for a count of 0, and stays. Only the title above it follows the
    // number of selected clips, in syncInspector().
    auto* placeholderMessage = makeLabel(LibraryPresenter::inspectorPlaceholder(0).message, 1.0, Theme::secondaryText());
    placeholderMessage->setWordWrap(true);
    placeholderMessage->setAlignment(Qt::AlignCenter);
    placeholderLayout->addWidget(placeholderIcon, 0, Qt::AlignHCenter);
    placeholderLayout->addSpacing(6);
    placeholderLayout->addWidget(placeholderTitle_, 0, Qt::AlignHCenter);
    placeholderLayout->addWidget(placeholderMessage);
    placeholderLayout->addStretch(1);
    inspector_->addWidget(placeholder);
    // One inspector, told each chosen clip: another clip starts it from empty.
    inspectorView_ = new ClipInspector(services_.clipViews);
    inspector_->addWidget(inspectorView_);
    listSplit->addWidget(list_);
    listSplit->addWidget(inspector_);
    listSplit->setStretchFactor(1, 1);
    listSplit->setSizes({300, 500});
    listPage_ = listSplit;
    detail_->addWidget(listPage_);

    // Grid of the shared clip cards.
    grid_ = new LibraryCardGrid(
        services_.clipViews, *model_, [this](const Clip& clip) { return cardActions(clip); },
        [this](const Clip& clip) { drags_->drag({clip}, *grid_); });
    makeTransparent(*grid_);
    detail_->addWidget(grid_);

    // The copy key copies the current clip whole, as the detail pane's Copy does.
    const auto copyClip = [this](const QModelIndex& index) {
        // The clip is copied out of the model here, and the wrapped call runs at once: whenOpen()
        // is used only for its check that the vault is unlocked.
        whenOpen([&controller = services_.controller, clip = model_->clip(index.row())] {
            controller.copyToClipboard(clip);
        })();
    };
    new ItemCopyKey(*list_, copyClip);
    new ItemCopyKey(*grid_, copyClip);
    return detail_;
}

// The reverse of the choice made in syncViewMode(). Anything that is not the empty, locked or list
// page is the grid.
LibraryWindow::Page LibraryWindow::page() const {
    if (detail_->currentWidget() == emptyPage_) return Page::empty;
    if (detail_->currentWidget() == lockedPage_) return Page::locked;
    return detail_->currentWidget() == listPage_ ? Page::list : Page::grid;
}

QString LibraryWindow::titleText() const { return title_->text(); }
QString LibraryWindow::subtitleText() const { return subtitle_->text(); }
QString LibraryWindow::emptyTitle() const { return emptyTitle_->text(); }
QString LibraryWindow::emptyMessage() const { return emptyMessage_->text(); }

// Gives an empty string while the inspector shows a clip, so callers can tell that from each
// placeholder title.
QString LibraryWindow::inspectorTitle() const {
    return inspector_->currentIndex() == 0 ? placeholderTitle_->text() : QString();
}

// Frees the clips and their pictures while the window is hidden. It does nothing when the window
// is visible or nothing is listed.
void LibraryWindow::letGoWhileClosed() {
    if (isVisible() || state_->clips().empty()) return;
    // The place has to be taken before the clips go, since it is read from the list's rows. One
    // already kept wins, because the list may not have got back to it yet.
    if (!keptPlace_) keptPlace_ = placeNow();
    state_->letGoOfClips();
    thumbnails_->clear();
    grid_->forgetPictures();
    inspectorView_->forgetClip();
}

// Carries a new list into the widgets in a fixed order: remember the place, swap the model's
// clips, select, choose the page, then scroll. Selecting and scrolling look rows up by id, so the
// model must already hold the new clips.
void LibraryWindow::syncClips() {
    // A lock empties the list: where it was is kept for the unlock, whose first screen may be
    // shorter than the place (a list on screen keeps its place on its own).
    if (state_->clips().empty() && !services_.controller.isUnlocked() && !keptPlace_) keptPlace_ = placeNow();
    syncing_ = true;
    model_->setClips(state_->clipList());
    // syncing_ is a plain flag and no counter. syncSelected() sets and clears it by itself, so
    // this use has to end before that call.
    syncing_ = false;
    syncSelected();
    syncViewMode();
    syncEmptyState();
    // A clip at row 250 is not among a first screen of 100: restorePlace() finds no row and the
    // place is kept for the whole list. Once that has come the place is dropped, found or not, so
    // later reloads do not pull the user back.
    if (keptPlace_ && !state_->clips().empty()) {
        restorePlace(*keptPlace_);
        if (!state_->clipsPartial()) keptPlace_.reset();
    }
}

// Probes the middle of the viewport one pixel below its top edge. The result is the clip there and
// how far its row's top lies from the edge, for example -20 when 20 pixels are scrolled away. With
// no row at that point there is no place.
std::optional<LibraryWindow::Place> LibraryWindow::placeNow() const {
    const QModelIndex top = list_->indexAt(QPoint(list_->viewport()->width() / 2, 1));
    if (!top.isValid()) return std::nullopt;
    return Place{model_->clip(top.row()).id, list_->visualRect(top).top()};
}

// Finds the clip by id, so rows added or removed above it do not matter. False means the clip is
// not listed and the list was not scrolled.
bool LibraryWindow::restorePlace(const Place& place) {
    const int row = model_->rowOf(place.clip);
    if (row < 0) return false;
    const QModelIndex index = model_->index(row);
    list_->scrollTo(index, QAbstractItemView::PositionAtTop);
    // PositionAtTop puts the row's top at 0. With a kept top of -20 the bar moves on by 0 - (-20)
    // = 20, which hides the same 20 pixels again; near the end of the list the bar stops at its
    // maximum. When scrolling by item the bar counts rows, so a pixel correction would be wrong.
    if (list_->verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        QScrollBar* bar = list_->verticalScrollBar();
        bar->setValue(bar->value() + list_->visualRect(index).top() - place.top);
    }
    return true;
}

// Makes the list's selection match the state's, then refreshes what depends on it: the bulk
// actions and the inspector.
void LibraryWindow::syncSelected() {
    syncing_ = true;
    // A reload keeps the list where the user scrolled it.
    const bool autoScroll = list_->hasAutoScroll();
    // With auto scroll on, Qt scrolls to a row that becomes current, as one may below. The earlier
    // setting is put back afterwards.
    list_->setAutoScroll(false);
    // As runs of neighbouring rows: Qt compares selections range by range, and all 5,000 rows
    // as one range each cost it a quarter of a second.
    std::vector<int> rows;
    rows.reserve(state_->selected().size());
    for (std::int64_t id : state_->selected()) {
        const int row = model_->rowOf(id);
        // A selected id without a row is skipped here but stays in the state; the list simply has
        // nothing to highlight for it.
        if (row >= 0) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    QItemSelection wanted;
    // Rows 2, 3, 4 and 9 become the ranges 2 to 4 and 9 to 9. The rows must be sorted for this,
    // and with no rows the loop does not run and the selection stays empty.
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1] <= rows[last] + 1) ++last;
        wanted.append(QItemSelectionRange(model_->index(rows[first]), model_->index(rows[last])));
        first = last + 1;
    }
    // ClearAndSelect replaces the old selection in one step, so an empty wanted selection clears
    // the list.
    list_->selectionModel()->select(wanted, QItemSelectionModel::ClearAndSelect);
    // A single selected clip also becomes the current row, so the arrow keys and the copy key work
    // from it. NoUpdate moves only the current index, and with several selected the user's current
    // row is left alone.
    if (state_->selected().size() == 1 && !wanted.isEmpty() && list_->currentIndex() != wanted.indexes().front()) {
        list_->selectionModel()->setCurrentIndex(wanted.indexes().front(), QItemSelectionModel::NoUpdate);
    }
    list_->setAutoScroll(autoScroll);
    syncing_ = false;
    // Which rows are selected, for the end-to-end tests (they see where rows are, not which).
    QStringList shown;
    for (int row : rows) shown << QString::number(row);
    TraceLines::state(QStringLiteral("library"), QStringLiteral("selected"), shown.join(u','));
    syncToolbar();
    syncInspector();
}

// Refreshes the heading and the bulk actions. It runs after changes of entry, lists, selection,
// clips and view mode, since each can alter the title, the subtitle or the number of targets.
void LibraryWindow::syncToolbar() {
    // A collection's name is kept as typed, of any length and over several lines: the heading
    // shows it on one line cut to a width the toolbar keeps (the window would grow to fit it),
    // and the whole name in its tooltip.
    const QString title = state_->selectionTitle();
    const QString shown = title_->fontMetrics().elidedText(oneLineText(title), Qt::ElideRight, maxTitleWidth);
    title_->setText(shown);
    // The tooltip appears only when the label differs from the real title, either because it was
    // cut or because its lines were joined into one.
    title_->setToolTip(shown == title ? QString() : plainToolTip(title));
    subtitle_->setText(state_->subtitle());
    const bool bulk = LibraryPresenter::showsBulkActions(state_->viewMode(), state_->bulkTargets().size());
    for (QAction* action : {pinAction_, collectionAction_, deleteAction_}) action->setVisible(bulk);
}

// Runs whether or not the empty page is up, so its words are already right when syncViewMode()
// switches to it.
void LibraryWindow::syncEmptyState() {
    const auto empty =
        LibraryPresenter::emptyState(state_->selection(), state_->search(), services_.controller.maccyAvailable());
    emptyMark_->setVisible(!empty.searchVariant);
    emptyTitle_->setText(empty.title);
    emptyMessage_->setText(empty.message);
    emptyAction_->setText(empty.actionTitle);
    emptyAction_->setVisible(empty.action != LibraryPresenter::EmptyState::Action::none);
}

void LibraryWindow::syncInspector() {
    const std::optional<Clip> clip = state_->inspectedClip();
    // There is no clip to inspect when none or several are selected, or when the only selected one
    // is not listed. The count picks the title that fits.
    if (!clip) {
        placeholderTitle_->setText(LibraryPresenter::inspectorPlaceholder(state_->selected().size()).title);
        inspector_->setCurrentIndex(0);
        return;
    }
    inspectorView_->setClip(*clip);
    inspector_->setCurrentIndex(1);
}

// Sets the switch and picks the page. The lock is tested first because a lock also leaves an empty
// list that counts as an answer, which would otherwise bring up the empty page.
void LibraryWindow::syncViewMode() {
    const bool grid = state_->viewMode() == LibraryViewMode::grid;
    gridAction_->setChecked(grid);
    listAction_->setChecked(!grid);
    // Until the first answer the list stays blank: the empty state would tell someone with
    // thousands of clips to copy something.
    if (!services_.controller.isUnlocked()) {
        detail_->setCurrentWidget(lockedPage_);
    } else if (state_->clips().empty() && state_->clipsAnswered()) {
        detail_->setCurrentWidget(emptyPage_);
    } else {
        detail_->setCurrentWidget(grid ? static_cast<QWidget*>(grid_) : listPage_);
    }
    syncToolbar();
}

// True as soon as one selected clip has no row or its row lies wholly outside the viewport. A row
// that is partly visible counts as seen, and an empty selection gives false.
bool LibraryWindow::selectionOutOfView() const {
    const QRect shown = list_->viewport()->rect();
    for (std::int64_t id : state_->selected()) {
        const int row = model_->rowOf(id);
        if (row < 0 || !list_->visualRect(model_->index(row)).intersects(shown)) return true;
    }
    return false;
}

void LibraryWindow::revealSelected() {
    const std::set<std::int64_t>& selected = state_->selected();
    if (selected.empty()) return;
    // The ids are ordered, so with several selected it is the lowest id that is revealed, not the
    // topmost row. EnsureVisible leaves the list still when that row is already in view.
    const int row = model_->rowOf(*selected.begin());
    if (row >= 0) list_->scrollTo(model_->index(row), QAbstractItemView::EnsureVisible);
}

// Deletes at once or asks first, depending on the number of clips and whether any is out of view.
// The ids are taken at the start so that the question and the later delete concern the same clips.
void LibraryWindow::deleteSelected() {
    const std::vector<std::int64_t> ids = state_->bulkTargets();
    if (ids.empty()) return;
    if (clickGuard_.repeats()) return;
    // A clip scrolled out of view is never deleted unseen.
    const std::optional<LibraryPresenter::DeleteQuestion> question =
        LibraryPresenter::deleteQuestion(ids.size(), selectionOutOfView());
    if (!question) {
        // Tells the guard of a delete that really starts, so the repeats() check above can stop
        // the next click of a double click from taking the clip selected in its place.
        clickGuard_.acted();
        state_->deleteSelected();
        return;
    }
    if (confirmation_) return;  // already asking
    confirmation_ = new ConfirmationSheet(question->title, question->message, QStringLiteral("Delete"),
                                          services_.clipViews.accessibility, services_.clipViews.windowSystem, this);
    confirmation_->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirmation_, &QDialog::finished, this, [this, ids](int result) {
        // The clips asked about: a reload meanwhile (a copy, the expiry sweep, a delete
        // elsewhere) may have taken some from the selection, and the rest go all the same.
        if (result == QDialog::Accepted) {
            clickGuard_.acted();
            state_->deleteSelected(ids);
        }
        // Cleared for either answer, so the next Delete can ask again. A lock rejects the sheet
        // and comes through here too, without deleting anything.
        confirmation_ = nullptr;
    });
    // open() returns at once and does not wait for the answer. Reloads and locks go on meanwhile,
    // which is why the handler holds its own copy of the ids.
    confirmation_->open();
}

// Shared by the toolbar's menu and the row menu. Each action keeps its own copy of the callback
// and id, so the items may go away once the menu is filled; an entry without a collection id
// passes on an empty optional.
void LibraryWindow::fillCollectionMenu(QMenu& menu, const std::vector<LibraryPresenter::MenuEntry>& items,
                                       const std::function<void(std::optional<std::int64_t>)>& choose) {
    for (const LibraryPresenter::MenuEntry& item : items) {
        if (item.type == LibraryPresenter::MenuEntry::Type::divider) {
            menu.addSeparator();
            continue;
        }
        const std::optional<std::int64_t> id = item.collectionID;
        connect(menu.addAction(MenuText::name(item.title)), &QAction::triggered, this, [choose, id] { choose(id); });
    }
}

// Wraps an action so that the lock is checked when it runs, not when it is made: a menu or card
// built while unlocked may be used after a lock, and then does nothing. The function passed in
// must not be empty.
std::function<void()> LibraryWindow::whenOpen(std::function<void()> run) {
    ClipboardController& controller = services_.controller;
    return [&controller, run = std::move(run)] {
        if (controller.isUnlocked()) run();
    };
}

// Each callback holds its own copy of the clip, so it still acts on that clip after a reload has
// replaced the model's list.
ClipCardActions LibraryWindow::cardActions(const Clip& clip) {
    ClipboardController& controller = services_.controller;
    ClipCardActions actions;
    actions.onPaste = whenOpen([&controller, clip] { controller.paste(clip); });
    actions.onCopy = whenOpen([&controller, clip] { controller.copyToClipboard(clip); });
    actions.onTogglePin = whenOpen([&controller, clip] { controller.togglePin(clip); });
    actions.onDelete = whenOpen([state = state_.get(), clip] { state->deleteClip(clip); });
    // Filing from a card reloads the whole library once the clip is filed.
    actions.onAssign = [state = state_.get(), clip](std::optional<std::int64_t> id) { state->assign(clip, id, true); };
    actions.collections = state_->collections();
    // The guard is the one the toolbar's Delete and the row menu use, not one for each card, so it
    // outlasts cards that are rebuilt between two clicks.
    return guardedAgainstRepeats(std::move(actions), clickGuard_);
}

// Turns the presenter's entries into a menu for one clip, which need not be selected. The caller
// owns the result, and the actions carry their own copies of the clip.
std::unique_ptr<QMenu> LibraryWindow::rowMenu(const Clip& clip) {
    using Entry = LibraryPresenter::MenuEntry;
    auto menu = std::make_unique<QMenu>(this);
    ClipboardController& controller = services_.controller;
    for (const Entry& entry : LibraryPresenter::rowMenu(clip, state_->collections())) {
        QIcon icon = entry.symbol.isEmpty()
                         ? QIcon()
                         : SymbolIcon::icon(entry.symbol, entry.destructive ? Theme::danger() : Theme::primaryText(), 14);
        switch (entry.type) {
        case Entry::Type::divider: menu->addSeparator(); break;
        case Entry::Type::submenu: {
            QMenu* sub = menu->addMenu(MenuText::literal(entry.title));
            // Submenus are told apart by title alone. One with any other title is read as a list
            // of transforms, and each of its children must then carry a transform, since it is
            // dereferenced unchecked.
            if (entry.title == QLatin1String("Add to Collection")) {
                fillCollectionMenu(*sub, entry.children, [this, clip](std::optional<std::int64_t> id) {
                    // Unlike filing from a card, this passes false and so does not ask for a
                    // reload of the whole library afterwards.
                    state_->assign(clip, id, false);
                });
            } else {
                for (const Entry& child : entry.children) {
                    const Transform transform = *child.transform;
                    connect(sub->addAction(MenuText::literal(child.title)), &QAction::triggered, this,
                            whenOpen([&controller, clip, transform] { controller.pasteTransformed(clip, transform); }));
                }
            }
            break;
        }
        case Entry::Type::button: {
            QAction* action = menu->addAction(icon, MenuText::literal(entry.title));
            std::function<void()> run;
            switch (entry.action) {
            // A second click falling through the closing menu onto a row is no new action.
            case Entry::Action::paste:
                run = clickGuard_.unlessRepeating([&controller, clip] { controller.paste(clip); });
                break;
            case Entry::Action::copy:
                run = clickGuard_.unlessRepeating([&controller, clip] { controller.copyToClipboard(clip); });
                break;
            case Entry::Action::togglePin:
                run = clickGuard_.acting([&controller, clip] { controller.togglePin(clip); });
                break;
            case Entry::Action::remove:
                run = clickGuard_.acting([state = state_.get(), clip] { state->deleteClip(clip); });
                break;
            default: break;
            }
            // An entry whose action has no case above stays in the menu without a handler. The
            // test must come before whenOpen(), whose wrapper would hide that the function inside
            // is empty.
            if (run) connect(action, &QAction::triggered, this, whenOpen(run));
            break;
        }
        }
    }
    return menu;
}

// The position is in viewport coordinates, which is what indexAt() expects and why it is mapped
// from the viewport to the screen. A click below the last row opens no menu.
void LibraryWindow::showRowMenu(const QPoint& position) {
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid()) return;
    std::unique_ptr<QMenu> menu = rowMenu(model_->clip(index.row()));
    // popup() returns while the menu is still open, so a menu held by the unique_ptr would be
    // destroyed at the end of this method. Ownership passes to the menu itself, which is deleted
    // when it closes.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(list_->viewport()->mapToGlobal(position));
}

}  // namespace tovra
