/*
 * Builds the launcher's widgets around one QuickPasteState and keeps the two in step. Typing,
 * clicks and key presses are handed to the state, and its change signals come back to update the
 * search field, category bar, list, palette and keyboard focus. syncList chooses between the list,
 * the empty state and the locked view, while syncFocus decides whether the search field or the
 * palette gets the keyboard. Showing the view starts an opening through appear.
 */
#include "ui/launcher/QuickPasteView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "controller/ClipboardController.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/LockedView.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/launcher/ActionPaletteOverlay.h"
#include "ui/launcher/LauncherBars.h"
#include "ui/launcher/LauncherRows.h"
#include "ui/launcher/LauncherMotion.h"
#include "ui/chrome/Motion.h"
#include "ui/launcher/LauncherThumbnails.h"
#include "ui/clip/ClipViewContext.h"

namespace tovra {

namespace {
// The palette's Window colour is painted only because autoFillBackground is on; alpha 22 of 255
// leaves the white at about 9 percent.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255, 22));
    line->setPalette(palette);
    return line;
}
}  // namespace

// The state is created first because the model and the palette overlay take references to it, and
// signals are connected only once the widgets their handlers touch exist.
QuickPasteView::QuickPasteView(ClipViewContext& views, QuickPasteState::Hooks hooks, QWidget* parent)
    : QWidget(parent), preferences_(views.accessibility), controller_(views.controller) {
    AccessibilityPreferences& preferences = views.accessibility;
    WindowSystem& windowSystem = views.windowSystem;
    state_ = new QuickPasteState(views.controller, std::move(hooks), this);
    // Qt holds back a hidden widget's resize event until it is shown, so resizeEvent does not run
    // here, where surface_ and palette_ are still unset.
    setFixedSize(viewWidth, viewHeight);
    setAttribute(Qt::WA_TranslucentBackground);

    surface_ = new FrostedSurface(preferences, windowSystem, this);
    surface_->setCornerRadius(cornerRadius);
    surface_->setGeometry(rect());
    auto* column = new QVBoxLayout(surface_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Search row.
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(18, 16, 18, 16);
    searchRow->setSpacing(12);
    auto* glass = new QLabel(surface_);
    glass->setPixmap(SymbolIcon::pixmap(QStringLiteral("magnifyingglass"), 18, Theme::accent(), devicePixelRatioF()));
    glass->setFixedSize(20, 20);
    glass->setAlignment(Qt::AlignCenter);
    search_ = new QLineEdit(surface_);
    search_->setPlaceholderText(LauncherText::searchPlaceholder);
    search_->setFrame(false);
    QFont searchFont;
    searchFont.setPixelSize(22);
    search_->setFont(searchFont);
    QPalette searchPalette = search_->palette();
    searchPalette.setColor(QPalette::Base, Qt::transparent);
    searchPalette.setColor(QPalette::Text, Theme::primaryText());
    searchPalette.setColor(QPalette::PlaceholderText, Theme::tertiaryText());
    searchPalette.setColor(QPalette::Highlight, QColor(Theme::accent().red(), Theme::accent().green(), Theme::accent().blue(), 90));
    search_->setPalette(searchPalette);
    search_->setAttribute(Qt::WA_MacShowFocusRect, false);
    clear_ = new QToolButton(surface_);
    clear_->setAutoRaise(true);
    clear_->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), Theme::tertiaryText(), 16));
    clear_->setToolTip(LauncherText::clearTooltip);
    // Clicking the button must not take the keyboard from the search field, so the user can type
    // on at once.
    clear_->setFocusPolicy(Qt::NoFocus);
    clear_->setVisible(false);
    searchRow->addWidget(glass);
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(clear_);
    column->addLayout(searchRow);

    categories_ = new CategoryBar(surface_);
    column->addWidget(categories_);
    column->addWidget(divider(surface_));

    stack_ = new QStackedWidget(surface_);
    model_ = new LauncherListModel(*state_, this);
    thumbnails_ = new LauncherThumbnails(views, LauncherRowMetrics::thumbnailSize, this);
    list_ = new LauncherListView(preferences, *model_, *thumbnails_, stack_);
    empty_ = new LauncherEmptyState(stack_);
    // While the vault is locked no list is empty: the popover's words and its Unlock.
    locked_ = new LockedView(&preferences, LockedView::Look{.markSize = 44, .buttonWidth = 220}, stack_);
    locked_->follow(views.controller);
    stack_->addWidget(list_);
    stack_->addWidget(empty_);
    stack_->addWidget(locked_);
    column->addWidget(stack_, 1);
    column->addWidget(divider(surface_));
    hints_ = new HintsBar(surface_);
    column->addWidget(hints_);

    crossfade_ = new LauncherCrossfade(surface_);
    // Parented to the view rather than to surface_, and created after it, so the overlay stacks
    // above the whole surface.
    palette_ = new ActionPaletteOverlay(*state_, preferences, this);
    // The list has its real height from the start, so the first scroll to the selection
    // measures against it (also when the view is rendered without being shown).
    column->activate();

    connect(search_, &QLineEdit::textChanged, state_, [this](const QString& text) { state_->setQuery(text); });
    // Clears through the state, not the field: the queryChanged handler below then empties the
    // field and hides this button.
    connect(clear_, &QToolButton::clicked, state_, [this] { state_->setQuery(QString()); });
    connect(categories_, &CategoryBar::chosen, state_, [this](std::optional<SmartCategory> c) { state_->chooseCategory(c); });
    connect(list_, &QAbstractItemView::clicked, state_, [this](const QModelIndex& index) { state_->clickRow(index.row()); });
    connect(state_, &QuickPasteState::queryChanged, this, [this] {
        // Typing comes back here as an echo of the field's own text. The equal case is skipped
        // because setText moves the cursor to the end: with x typed between the letters of "ab",
        // both sides hold "axb" and the cursor stays after the x.
        if (search_->text() != state_->query()) search_->setText(state_->query());
        clear_->setVisible(!state_->query().isEmpty());
    });
    connect(state_, &QuickPasteState::categoryChanged, this, [this] { categories_->setChosen(state_->category()); });
    connect(state_, &QuickPasteState::listChanged, this, &QuickPasteView::syncList);
    connect(&controller_, &ClipboardController::isUnlockedChanged, this, &QuickPasteView::syncList);
    connect(state_, &QuickPasteState::selectionChanged, this, [this] {
        model_->setSelection(state_->selection());
        list_->followSelection(state_->selectionGlides(), true);
    });
    // Connected before syncFocus because direct connections run in the order they were made: the
    // overlay is brought up to date first and then given the focus, which a hidden widget cannot
    // take.
    connect(state_, &QuickPasteState::paletteChanged, palette_, &ActionPaletteOverlay::sync);
    // The palette takes the keyboard once it is open (the search lets go of it just before).
    connect(state_, &QuickPasteState::paletteChanged, this, &QuickPasteView::syncFocus);
    connect(state_, &QuickPasteState::searchFocusChanged, this, &QuickPasteView::syncFocus);

    // One filter serves all four, so a key meets the state's table first whether the search, the
    // palette, the list or the view itself has the focus.
    for (QWidget* target : {static_cast<QWidget*>(this), static_cast<QWidget*>(search_), static_cast<QWidget*>(palette_),
                            static_cast<QWidget*>(list_)})
        target->installEventFilter(this);
    // Sets the first page, hints and count without waiting for a signal.
    syncList();
}

QuickPasteView::~QuickPasteView() = default;

void QuickPasteView::appear() {
    state_->appear();
    syncFocus();
}

void QuickPasteView::reset() {
    state_->reset();
    thumbnails_->retain({});
}

bool QuickPasteView::showsList() const { return stack_->currentWidget() == list_; }

bool QuickPasteView::showsLockedState() const { return stack_->currentWidget() == locked_; }

// The mode comparison and the crossfade must come before the page switch and the reload, while the
// stack still shows the old content.
void QuickPasteView::syncList() {
    // Between clips and snippets the list dissolves into the other.
    if (model_->snippetMode() != state_->snippetMode()) crossfade_->start(*stack_, Motion::quick(), preferences_);
    // With 0 rows, an unanswered clip search keeps the list page, merely blank; the same 0 in
    // snippet mode, or after an answer, turns to the empty state.
    const int rows = state_->rowCount();
    // Before the opening's first answer no rows is not yet "no clips".
    const bool empty = rows == 0 && (state_->answered() || state_->snippetMode());
    // The lock wins over the row count; isUnlockedChanged leads back here, so an unlock picks the
    // page anew.
    if (!controller_.isUnlocked()) {
        stack_->setCurrentWidget(locked_);
    } else {
        stack_->setCurrentWidget(empty ? static_cast<QWidget*>(empty_) : static_cast<QWidget*>(list_));
    }
    // New rows under the selection: it is put in place, not scrolled to; the rows themselves
    // glide, fade out and fade in.
    list_->reload();
    empty_->setState(LauncherText::emptyState(state_->snippetMode(), state_->query().isEmpty()));
    hints_->setContent(LauncherText::hints(state_->snippetMode()), LauncherText::countText(rows));
}

// The search wins if both flags are set; if neither is, the focus stays where it is.
void QuickPasteView::syncFocus() {
    if (state_->searchFocused()) search_->setFocus(Qt::OtherFocusReason);
    else if (state_->showPalette()) palette_->setFocus(Qt::OtherFocusReason);
}

bool QuickPasteView::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed right after a pick were already on their way to the launcher when it closed:
    // they must not fill the search of its next opening.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) && !isVisible()) return true;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Set before the call, so code that handleKey triggers already sees the key as taken; only
        // a refusal turns it back.
        lastKeyConsumed_ = true;
        if (state_->handleKey(key->key(), key->modifiers(), key->isAutoRepeat())) return true;
        lastKeyConsumed_ = false;
        // Typing never reaches the query while the palette holds the keyboard.
        if (watched == palette_) return true;
    }
    // A key the table declined goes on to its widget from here, which is how ordinary characters
    // enter the search field and, through textChanged, the query.
    return QWidget::eventFilter(watched, event);
}

void QuickPasteView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    appear();
}

void QuickPasteView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout holds surface_, so it is sized by hand; its own column then arranges what is
    // inside.
    surface_->setGeometry(rect());
    if (palette_->isVisible()) palette_->setGeometry(rect());
}

void QuickPasteView::mousePressEvent(QMouseEvent* event) {
    if (!drag_.press(*event)) return QWidget::mousePressEvent(event);
    event->accept();
}

void QuickPasteView::mouseMoveEvent(QMouseEvent* event) {
    // The top-level window is what moves, since this view may be only a child of it.
    if (!drag_.move(*event, *window())) return QWidget::mouseMoveEvent(event);
    event->accept();
}

void QuickPasteView::mouseReleaseEvent(QMouseEvent* event) {
    // Unlike a press or move taken by the drag, the release goes on to the base class in either
    // case.
    drag_.release(*event);
    QWidget::mouseReleaseEvent(event);
}

}  // namespace tovra
