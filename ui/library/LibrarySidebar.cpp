/*
 * Keeps a list widget in step with LibraryState and turns clicks, drops and the name field into
 * calls on that state. The handlers don't change the rows' content themselves: the state emits a
 * signal, and the sync methods bring rows, highlight and name field in line. Item data is the
 * shared store in between: `apply` and the drop animation write the roles, while the delegate, the
 * lookups and the event handlers read them. `syncing_` is set while the code itself moves rows or
 * the highlight, so that those moves aren't taken for a choice by the user.
 */
#include "ui/library/LibrarySidebar.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/RowHighlight.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/ViewText.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/SourceBadge.h"
#include "ui/library/LibraryDrag.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/library/LibraryState.h"

// Lets a LibrarySelection sit in item data. QVariant compares two of them with the type's own
// operator==, which setIfChanged relies on to see that a selection is unchanged.
Q_DECLARE_METATYPE(tovra::LibrarySelection)

namespace tovra {

namespace {

constexpr int rowHeight = 28;
constexpr int headerHeight = 30;

QColor mixed(const QColor& from, const QColor& to, qreal amount) {
    const qreal t = std::clamp<qreal>(amount, 0, 1);
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// Paints sidebar rows: section headers as small captions; rows as symbol, title and badge;
// a drop row under a drag in the accent colour with a larger symbol.
class SidebarDelegate final : public QStyledItemDelegate {
public:
    // Both references are kept, not copied, so the cache and the preferences must outlive the
    // sidebar that owns this delegate.
    SidebarDelegate(AppIconCache& appIcons, const AccessibilityPreferences& motion, QObject* parent)
        : QStyledItemDelegate(parent), appIcons_(appIcons), motion_(motion) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto row = static_cast<LibrarySidebar::Row>(index.data(LibrarySidebar::RowRole).toInt());
        return {option.rect.width(), row == LibrarySidebar::Row::header ? headerHeight : rowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto row = static_cast<LibrarySidebar::Row>(index.data(LibrarySidebar::RowRole).toInt());
        // Returns before `save`, so no `restore` is owed on this path; the other two paths each
        // restore once.
        if (row == LibrarySidebar::Row::newCollection) return;  // the row's own widget draws it
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The inset leaves a 28 point row a 26 point highlight, with 2 points of air between
        // neighbouring rows.
        const QRectF rect = QRectF(option.rect).adjusted(8, 1, -8, -1);
        const QString title = index.data(Qt::DisplayRole).toString();
        if (row == LibrarySidebar::Row::header) {
            QFont font = option.font;
            font.setPointSizeF(font.pointSizeF() * 0.82);
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            painter->setPen(Theme::tertiaryText());
            painter->drawText(rect.adjusted(4, 6, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
            painter->restore();
            return;
        }
        // A row that no drag has touched has no LevelRole yet; it reads as 0, the resting look.
        const qreal level = index.data(LibrarySidebar::LevelRole).toReal();
        const LibraryPresenter::DropTargetLook look = LibraryPresenter::dropTargetLook(level, motion_.reduceMotion());
        const bool selected = option.state & QStyle::State_Selected;
        RowHighlight::paint(*painter, rect, RowHighlight::look(selected, option.state & QStyle::State_MouseOver));
        if (look.background > 0) {
            QPainterPath path;
            path.addRoundedRect(rect, RowHighlight::cornerRadius, RowHighlight::cornerRadius);
            QColor fill = Theme::accent();
            fill.setAlphaF(float(look.background));
            painter->fillPath(path, fill);
        }
        QString symbol = index.data(LibrarySidebar::SymbolRole).toString();
        // A symbol can't be blended into another, so a collection's changes over at the midpoint
        // of the motion. Pinned keeps its symbol and changes by tint and scale.
        if (level >= 0.5 && row == LibrarySidebar::Row::collection) symbol = QStringLiteral("folder.fill.badge.plus");
        QColor tint = index.data(LibrarySidebar::TintRole).value<QColor>();
        if (!tint.isValid()) tint = Theme::primaryText();
        tint = mixed(tint, Theme::accent(), look.accent);
        const qreal side = 14 * look.symbolScale;
        // The symbol grows around a fixed centre 15 points in: at 14 points wide it spans 8 to 22,
        // an application icon of 16 spans 7 to 23, and both stay clear of the title at 30.
        const QPointF centre(rect.left() + 8 + 7, rect.center().y());
        if (row == LibrarySidebar::Row::app) {
            // The application's own icon at 16 points, or the fallback symbol.
            const QVariant name = index.data(LibrarySidebar::AppNameRole);
            SourceAppIcon::paint(*painter, QRectF(centre.x() - 8, centre.y() - 8, 16, 16), appIcons_,
                                 QString::fromStdString(index.data(LibrarySidebar::SelectionRole).value<LibrarySelection>().bundleID),
                                 name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt,
                                 QStringLiteral("app.dashed"));
        } else {
            SymbolIcon::paint(*painter, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), symbol, tint);
        }

        const qint64 badge = index.data(LibrarySidebar::BadgeRole).toLongLong();
        // `right` is where the title must end. In a rect 200 wide it starts at 192; a badge 12
        // wide moves it to 172, which leaves the title 142 points from its start at 30. A badge of
        // 0 isn't drawn and takes no room.
        qreal right = rect.right() - 8;
        painter->setFont(option.font);
        if (badge > 0) {
            QFont font = option.font;
            font.setPointSizeF(font.pointSizeF() * 0.85);
            painter->setFont(font);
            painter->setPen(Theme::secondaryText());
            const QString text = QString::number(badge);
            const qreal width = QFontMetricsF(font).horizontalAdvance(text);
            painter->drawText(QRectF(right - width, rect.top(), width, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                              text);
            right -= width + 8;
            // Back to the row's font before the title is drawn, since the title is elided with
            // that font's metrics; with the badge's smaller font the two would disagree.
            painter->setFont(option.font);
        }
        painter->setPen(mixed(Theme::primaryText(), Theme::accent(), look.accent));
        const QRectF text(rect.left() + 30, rect.top(), right - rect.left() - 30, rect.height());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(option.font).elidedText(oneLineText(title), Qt::ElideRight, text.width()));
        painter->restore();
    }

private:
    AppIconCache& appIcons_;
    const AccessibilityPreferences& motion_;
};

// Writes a role when its value differs. A role not yet set is an invalid QVariant, which differs
// even from 0 or an empty string, so a new item gets what `apply` hands it.
template <typename T>
void setIfChanged(QListWidgetItem& item, int role, const T& value) {
    const QVariant wanted = QVariant::fromValue(value);
    if (item.data(role) != wanted) item.setData(role, wanted);
}

}  // namespace

LibrarySidebar::LibrarySidebar(LibraryState& state, AppIconCache& appIcons, const AccessibilityPreferences& motion,
                               QWidget* parent)
    : QListWidget(parent), state_(state), motion_(motion) {
    setObjectName(QStringLiteral("LibrarySidebar"));
    setItemDelegate(new SidebarDelegate(appIcons, motion_, this));
    // Repaints the whole viewport rather than looking for the rows that show the application.
    connect(&appIcons, &AppIconCache::iconFound, viewport(), qOverload<>(&QWidget::update));
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(true);
    // The delegate tints the row under a drag itself, so Qt's own indicator line is switched off.
    setDropIndicatorShown(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    // The window's backdrop shows through the list.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    viewport()->setAutoFillBackground(false);

    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // Without the `syncing_` check, taking out the current row during a reload would move the
        // current item and so overwrite the user's choice in the state. The item is null when the
        // highlight is cleared.
        if (syncing_ || !item) return;
        const QVariant value = item->data(SelectionRole);
        // Headers and the New Collection row carry no selection. Unchecked, the invalid value
        // would convert to a default LibrarySelection, which means `all`.
        if (value.isValid()) state_.setSelection(value.value<LibrarySelection>());
    });
    connect(&state_, &LibraryState::listsChanged, this, &LibrarySidebar::syncRows);
    connect(&state_, &LibraryState::selectionChanged, this, &LibrarySidebar::syncSelection);
    connect(&state_, &LibraryState::newCollectionChanged, this, &LibrarySidebar::syncNewCollectionRow);
    // The state may hold lists from before this widget existed, and no signal would announce
    // those.
    syncRows();
}

// Copies a presenter row into the item's roles; it serves new items and kept ones alike.
void LibrarySidebar::apply(QListWidgetItem& item, const LibraryPresenter::SidebarRow& row) {
    setIfChanged(item, Qt::DisplayRole, row.title);
    setIfChanged(item, RowRole, static_cast<int>(row.type));
    setIfChanged(item, KeyRole, row.key());
    setIfChanged(item, SymbolRole, row.symbol);
    setIfChanged(item, BadgeRole, static_cast<qint64>(row.badge));
    if (row.tint.isValid()) setIfChanged(item, TintRole, row.tint);
    if (row.appName) setIfChanged(item, AppNameRole, *row.appName);
    if (row.selection) {
        setIfChanged(item, SelectionRole, *row.selection);
    } else {
        // Rows that stand for no selection can't be selected: a header has no flags at all, while
        // New Collection stays enabled because its widget is used. The others keep the flags a new
        // item starts with.
        item.setFlags(row.type == Row::newCollection ? Qt::ItemIsEnabled : Qt::NoItemFlags);
    }
    // An Apps row names its application's ID, what the Privacy tab's excluded apps are written in.
    const QString tip = plainToolTip(
        row.type == Row::header ? QString()
        : row.type == Row::app && row.selection
            ? SourceAppIcon::identifiedLabel(row.appName, QString::fromStdString(row.selection->bundleID))
            : row.title);
    if (item.toolTip() != tip) item.setToolTip(tip);
}

// Edits the list into the wanted one from top to bottom. After step i, rows 0 to i match the
// wanted ones, and the search starts at row i, so a placed row isn't matched twice. With rows A B
// C D and wanted A C D E, A stays, B is removed when C is found behind it, D stays and E is
// inserted at 3. A row that moved further down is dropped and made anew, so items survive as long
// as their relative order does.
void LibrarySidebar::syncRows() {
    const std::vector<LibraryPresenter::SidebarRow> wanted =
        LibraryPresenter::sidebarRows(state_.sources(), state_.collections());
    syncing_ = true;
    const auto keyAt = [this](int row) { return item(row)->data(KeyRole).toString(); };
    const auto remove = [this](int row) {
        QListWidgetItem* gone = takeItem(row);
        // takeItem hands the item over to the caller, who must delete it. A drag may be hovering
        // on it, and a pointer left in `targeted_` would be used by the next setTargeted.
        if (gone == targeted_) targeted_ = nullptr;
        delete gone;
    };
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const int at = static_cast<int>(i);
        const QString key = wanted[i].key();
        int found = -1;
        for (int row = at; row < count() && found < 0; ++row) {
            if (keyAt(row) == key) found = row;
        }
        if (found < 0) {
            insertItem(at, new QListWidgetItem);
        } else {
            // Rows that went away between here and the kept one.
            for (int row = found - 1; row >= at; --row) remove(row);
        }
        // Inserted or kept, the row for wanted[i] now stands at `at`: the rows in front of a kept
        // one are gone, which moved it up.
        apply(*item(at), wanted[i]);
    }
    while (count() > static_cast<int>(wanted.size())) remove(count() - 1);
    // Comes after the loop because it attaches the widget to the last item, which must exist by
    // then.
    if (!newRow_) buildNewCollectionRow();
    syncing_ = false;
    // Rows may have shifted, and the chosen one may be new or gone, so the highlight is worked out
    // again. The flag is lowered first because syncSelection raises and lowers it for itself.
    syncSelection();
}

void LibrarySidebar::buildNewCollectionRow() {
    // The New Collection row: a button, or the name field while adding. Built once and kept
    // with its row, so a reload never takes the field (or its focus) away.
    newRow_ = new QWidget;
    // The list owns `newRow_` once it is set as item widget, and its children go with it. The
    // member pointers aren't reset anywhere, so the New Collection item must stay in the list for
    // as long as the sidebar lives.
    auto* layout = new QHBoxLayout(newRow_);
    layout->setContentsMargins(10, 0, 10, 0);
    newStack_ = new QStackedWidget;
    newButton_ = new QToolButton;
    newButton_->setObjectName(QStringLiteral("NewCollectionButton"));
    newButton_->setText(QStringLiteral("New Collection"));
    newButton_->setIcon(SymbolIcon::icon(QStringLiteral("plus.circle.fill"), Theme::secondaryText(), 14));
    newButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    newButton_->setAutoRaise(true);
    QPalette buttonPalette = newButton_->palette();
    buttonPalette.setColor(QPalette::ButtonText, Theme::secondaryText());
    newButton_->setPalette(buttonPalette);
    // The state's signal turns the page to the field before setAddingCollection returns; the focus
    // follows on the next pass of the event loop.
    connect(newButton_, &QToolButton::clicked, this, [this] {
        state_.setAddingCollection(true);
        // Focused once the field is on screen.
        QTimer::singleShot(0, this, [this] {
            if (field_) field_->setFocus();
        });
    });
    auto* fieldRow = new QWidget;
    auto* fieldLayout = new QHBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    auto* folder = new QLabel;
    folder->setPixmap(SymbolIcon::pixmap(QStringLiteral("folder.badge.plus"), 14, Theme::accent(), devicePixelRatioF()));
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("CollectionNameField"));
    field_->setPlaceholderText(QStringLiteral("Collection name"));
    field_->setFrame(false);
    field_->installEventFilter(this);
    // textEdited fires for the user's typing and not for setText, so a name written by
    // syncNewCollectionRow doesn't come back to the state as an edit.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { state_.setNewCollection(text); });
    // addCollection clears the name and the adding flag and signals that, which brings the button
    // back without further work here.
    connect(field_, &QLineEdit::returnPressed, this, [this] { state_.addCollection(); });
    fieldLayout->addWidget(folder);
    fieldLayout->addWidget(field_, 1);
    // The order sets the page numbers that syncNewCollectionRow uses: 0 is the button, 1 the name
    // field.
    newStack_->addWidget(newButton_);
    newStack_->addWidget(fieldRow);
    layout->addWidget(newStack_);
    setItemWidget(item(count() - 1), newRow_);
    // The state may already be adding a collection, or hold a half-typed name, when the row is
    // built.
    syncNewCollectionRow();
}

bool LibrarySidebar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape or Control with the period key gives up the new name. On macOS Qt by default
        // reports the Command key as ControlModifier, so there it is Command-period.
        const bool exit = key->key() == Qt::Key_Escape ||
                          (key->key() == Qt::Key_Period && key->modifiers().testFlag(Qt::ControlModifier));
        if (exit) {
            state_.cancelNewCollection();
            // The key ends here; neither the field nor the list handles it as well.
            return true;
        }
    }
    return QListWidget::eventFilter(watched, event);
}

void LibrarySidebar::syncNewCollectionRow() {
    if (!newStack_) return;
    const int page = state_.addingCollection() ? 1 : 0;
    // The state signals on each typed letter too. Scrolling just when the page turns keeps the
    // list from jumping back while the user types.
    if (newStack_->currentIndex() != page) {
        newStack_->setCurrentIndex(page);
        // The row is the sidebar's last: on a short screen the name field is scrolled into sight.
        if (page == 1) {
            for (int row = count() - 1; row >= 0; --row) {
                if (static_cast<Row>(item(row)->data(RowRole).toInt()) == Row::newCollection) {
                    scrollToItem(item(row));
                    break;
                }
            }
        }
    }
    // setText puts the cursor at the end. A letter typed in the middle of a name comes back
    // through the state with equal text, so skipping the call leaves the cursor where it was.
    if (field_->text() != state_.newCollection()) field_->setText(state_.newCollection());
}

int LibrarySidebar::rowFor(const LibrarySelection& selection) const {
    for (int row = 0; row < count(); ++row) {
        const QVariant value = item(row)->data(SelectionRole);
        // The validity check matters for `all`: a header's missing value would convert to a
        // default LibrarySelection, which equals it, and the header would be returned.
        if (value.isValid() && value.value<LibrarySelection>() == selection) return row;
    }
    return -1;
}

void LibrarySidebar::syncSelection() {
    // No selection lists everything, so it is shown as the `all` row.
    const int row = rowFor(state_.selection().value_or(LibrarySelection::all()));
    // The selected check is there because a row can be current without being highlighted; it then
    // still has to go through setCurrentRow.
    if (row == currentRow() && (row < 0 || item(row)->isSelected())) return;  // nothing to move, nothing to scroll
    // With no selection in the state, highlighting the `all` row would otherwise be reported as a
    // choice, turn the empty selection into `all` and reload the clips.
    syncing_ = true;
    // A deleted collection stays chosen although its row is gone: nothing is highlighted.
    if (row >= 0) {
        setCurrentRow(row);
    } else {
        clearSelection();
        setCurrentItem(nullptr);
    }
    syncing_ = false;
}

// A row number out of range has no item and counts as at rest.
qreal LibrarySidebar::dropLevel(int row) const {
    const QListWidgetItem* at = item(row);
    return at ? at->data(LevelRole).toReal() : 0;
}

// The position is in viewport coordinates, as the drag and drop events deliver it. Empty space and
// rows that take no clips give null.
QListWidgetItem* LibrarySidebar::dropTargetAt(const QPoint& position) const {
    QListWidgetItem* target = itemAt(position);
    if (!target) return nullptr;
    const auto row = static_cast<Row>(target->data(RowRole).toInt());
    return row == Row::pinned || row == Row::collection ? target : nullptr;
}

void LibrarySidebar::setTargeted(QListWidgetItem* item) {
    // Drag moves arrive in a stream over the same row; without this return each one would restart
    // the animation.
    if (item == targeted_) return;
    // At most one row is targeted: the old one fades out while the new one lights up, each with
    // its own animation.
    if (targeted_) animateLevel(targeted_, 0);
    targeted_ = item;
    if (targeted_) animateLevel(targeted_, 1);
}

void LibrarySidebar::animateLevel(QListWidgetItem* row, qreal target) {
    const QString key = row->data(KeyRole).toString();
    // A reference into the map: a key seen for the first time gets a null entry, and the animation
    // made below is stored through it. Later drags over the same row use it again.
    QVariantAnimation*& animation = levels_[key];
    if (!animation) {
        animation = new QVariantAnimation(this);
        // Captures the key, not the item, because a reload may delete the item while the animation
        // runs. Each tick looks the row up anew, and writes nothing if it is gone.
        connect(animation, &QVariantAnimation::valueChanged, this, [this, key](const QVariant& value) {
            for (int at = 0; at < count(); ++at) {
                if (item(at)->data(KeyRole).toString() == key) item(at)->setData(LevelRole, value.toReal());
            }
        });
    }
    // From wherever the row stands now, so a drag that turns back midway reverses smoothly.
    animation->stop();
    // A drag that leaves at level 0.4 runs from 0.4 to 0, not from 1.
    animation->setStartValue(row->data(LevelRole).toReal());
    animation->setEndValue(target);
    Motion::snappy().apply(*animation, motion_);
    animation->start();
}

void LibrarySidebar::dragEnterEvent(QDragEnterEvent* event) {
    if (LibraryDrag::references(event->mimeData())) {
        // Accepted anywhere in the list, even over a header: Qt sends move events to a widget that
        // accepted the enter, and those decide row by row.
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void LibrarySidebar::dragMoveEvent(QDragMoveEvent* event) {
    QListWidgetItem* target = LibraryDrag::references(event->mimeData()) ? dropTargetAt(event->position().toPoint())
                                                                         : nullptr;
    setTargeted(target);
    if (target) {
        event->acceptProposedAction();
    } else {
        // Refuses this spot, not the whole drag; a later move over Pinned or a collection is
        // accepted again.
        event->ignore();
    }
}

void LibrarySidebar::dragLeaveEvent(QDragLeaveEvent* event) {
    setTargeted(nullptr);
    event->accept();
}

void LibrarySidebar::dropEvent(QDropEvent* event) {
    // A drop ends the drag without a leave event, so the highlight has to be put out here, also
    // when the drop is then refused.
    setTargeted(nullptr);
    const auto refs = LibraryDrag::references(event->mimeData());
    QListWidgetItem* target = dropTargetAt(event->position().toPoint());
    if (!refs || !target) {
        event->ignore();
        return;
    }
    if (static_cast<Row>(target->data(RowRole).toInt()) == Row::pinned) {
        // Both calls finish later and their futures aren't waited for; the reload they start
        // brings the new counts through listsChanged.
        state_.pinDrop(*refs);
    } else {
        // dropTargetAt lets just Pinned and collections through, so this row is a collection and
        // its selection carries the ID.
        state_.fileRefs(*refs, target->data(SelectionRole).value<LibrarySelection>().collectionID);
    }
    // Reports a copy whatever action was proposed, so that a source which removes its data after a
    // move keeps the clips.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Deletes straight away, without showing the menu. A row out of range or of another type is
// ignored.
void LibrarySidebar::deleteCollectionAt(int row) {
    QListWidgetItem* target = item(row);
    if (!target || static_cast<Row>(target->data(RowRole).toInt()) != Row::collection) return;
    state_.deleteCollection(target->data(SelectionRole).value<LibrarySelection>().collectionID);
}

void LibrarySidebar::mousePressEvent(QMouseEvent* event) {
    // A right click opens a collection's menu; it does not choose what the library shows.
    if (event->button() == Qt::RightButton) return event->accept();
    QListWidget::mousePressEvent(event);
}

void LibrarySidebar::contextMenuEvent(QContextMenuEvent* event) {
    QListWidgetItem* target = itemAt(event->pos());
    if (!target || static_cast<Row>(target->data(RowRole).toInt()) != Row::collection) return;
    // Bound to the collection it was opened on, whatever a reload does to the rows meanwhile.
    const std::int64_t id = target->data(SelectionRole).value<LibrarySelection>().collectionID;
    QMenu* menu = new QMenu(this);
    // `popup` returns at once, so the menu outlives this method and frees itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(SymbolIcon::icon(QStringLiteral("trash"), Theme::danger(), 14),
                                      QStringLiteral("Delete Collection"));
    connect(remove, &QAction::triggered, this, [this, id] { state_.deleteCollection(id); });
    menu->popup(event->globalPos());
}

}  // namespace tovra
