#include "ui/library/LibrarySidebar.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/RowHighlight.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/SourceBadge.h"
#include "ui/library/LibraryDrag.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/library/LibraryState.h"

Q_DECLARE_METATYPE(tovra::LibrarySelection)

namespace tovra {

namespace {

constexpr int rowHeight = 28;
constexpr int headerHeight = 30;

// Paints sidebar rows: section headers as small captions; rows as symbol, title and badge;
// a drop target under a drag in the accent colour with a larger symbol.
class SidebarDelegate final : public QStyledItemDelegate {
public:
    SidebarDelegate(AppIconCache& appIcons, QObject* parent) : QStyledItemDelegate(parent), appIcons_(appIcons) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto row = static_cast<LibrarySidebar::Row>(index.data(LibrarySidebar::RowRole).toInt());
        return {option.rect.width(), row == LibrarySidebar::Row::header ? headerHeight : rowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto row = static_cast<LibrarySidebar::Row>(index.data(LibrarySidebar::RowRole).toInt());
        if (row == LibrarySidebar::Row::newCollection) return;  // the row's own widget draws it
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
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
        const bool targeted = index.data(LibrarySidebar::TargetedRole).toBool();
        const bool selected = option.state & QStyle::State_Selected;
        if (targeted) {
            QPainterPath path;
            path.addRoundedRect(rect, RowHighlight::cornerRadius, RowHighlight::cornerRadius);
            QColor fill = Theme::accent();
            fill.setAlphaF(0.16);
            painter->fillPath(path, fill);
        } else {
            RowHighlight::paint(*painter, rect, RowHighlight::look(selected, option.state & QStyle::State_MouseOver));
        }
        QString symbol = index.data(LibrarySidebar::SymbolRole).toString();
        if (targeted && row == LibrarySidebar::Row::collection) symbol = QStringLiteral("folder.fill.badge.plus");
        QColor tint = index.data(LibrarySidebar::TintRole).value<QColor>();
        if (!tint.isValid()) tint = Theme::primaryText();
        if (targeted) tint = Theme::accent();
        const qreal side = targeted ? 14 * 1.12 : 14;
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
            painter->setFont(option.font);
        }
        painter->setPen(targeted ? Theme::accent() : Theme::primaryText());
        const QRectF text(rect.left() + 30, rect.top(), right - rect.left() - 30, rect.height());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(option.font).elidedText(title, Qt::ElideRight, text.width()));
        painter->restore();
    }

private:
    AppIconCache& appIcons_;
};

}  // namespace

LibrarySidebar::LibrarySidebar(LibraryState& state, AppIconCache& appIcons, QWidget* parent)
    : QListWidget(parent), state_(state) {
    setObjectName(QStringLiteral("LibrarySidebar"));
    setItemDelegate(new SidebarDelegate(appIcons, this));
    connect(&appIcons, &AppIconCache::iconFound, viewport(), qOverload<>(&QWidget::update));
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(true);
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
        if (rebuilding_ || !item) return;
        const QVariant value = item->data(SelectionRole);
        if (value.isValid()) state_.setSelection(value.value<LibrarySelection>());
    });
    connect(&state_, &LibraryState::listsChanged, this, &LibrarySidebar::rebuild);
    connect(&state_, &LibraryState::selectionChanged, this, &LibrarySidebar::syncSelection);
    connect(&state_, &LibraryState::newCollectionChanged, this, &LibrarySidebar::syncNewCollectionRow);
    rebuild();
}

void LibrarySidebar::addRow(Row row, const QString& title, const QString& symbol,
                            std::optional<LibrarySelection> selection, std::int64_t badge, QColor tint) {
    auto* item = new QListWidgetItem(title, this);
    item->setData(RowRole, static_cast<int>(row));
    item->setData(SymbolRole, symbol);
    item->setData(BadgeRole, QVariant::fromValue<qint64>(badge));
    if (tint.isValid()) item->setData(TintRole, tint);
    if (selection) {
        item->setData(SelectionRole, QVariant::fromValue(*selection));
    } else {
        item->setFlags(row == Row::newCollection ? Qt::ItemIsEnabled : Qt::NoItemFlags);
    }
    item->setToolTip(row == Row::header ? QString() : title);
}

void LibrarySidebar::addAppRow(const SourceSummary& source) {
    const QString title = QString::fromStdString(source.name ? *source.name : source.bundleID);
    addRow(Row::app, title, QStringLiteral("app.dashed"), LibrarySelection::app(source.bundleID), source.count);
    if (source.name) item(count() - 1)->setData(AppNameRole, QString::fromStdString(*source.name));
    // The ID is what the Privacy tab's excluded apps are written in.
    item(count() - 1)->setToolTip(SourceAppIcon::identifiedLabel(
        source.name ? std::optional<QString>(QString::fromStdString(*source.name)) : std::nullopt,
        QString::fromStdString(source.bundleID)));
}

void LibrarySidebar::rebuild() {
    rebuilding_ = true;
    targeted_ = nullptr;
    newRow_ = nullptr;
    clear();
    addRow(Row::header, QStringLiteral("Library"), {}, std::nullopt);
    addRow(Row::all, QStringLiteral("All Clips"), QStringLiteral("square.stack.3d.up.fill"), LibrarySelection::all());
    addRow(Row::pinned, QStringLiteral("Pinned"), QStringLiteral("star.fill"), LibrarySelection::pinned(), 0,
           Theme::pinned());
    addRow(Row::header, QStringLiteral("Types"), {}, std::nullopt);
    for (ClipKind kind : ClipKinds::allCases) {
        const LibraryPresenter::KindGlyph glyph = LibraryPresenter::kindGlyph(kind);
        addRow(Row::kind, label(kind), glyph.symbol, LibrarySelection::ofKind(kind), 0, glyph.colour);
    }
    if (!state_.sources().empty()) {
        addRow(Row::header, QStringLiteral("Apps"), {}, std::nullopt);
        for (const SourceSummary& source : state_.sources()) addAppRow(source);
    }
    addRow(Row::header, QStringLiteral("Collections"), {}, std::nullopt);
    for (const Collection& collection : state_.collections()) {
        addRow(Row::collection, QString::fromStdString(collection.name), QStringLiteral("folder.fill"),
               LibrarySelection::collection(collection.id), collection.count);
    }
    addRow(Row::newCollection, QStringLiteral("New Collection"), {}, std::nullopt);

    // The New Collection row: a button, or the name field while adding.
    newRow_ = new QWidget;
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
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { state_.setNewCollection(text); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { state_.addCollection(); });
    fieldLayout->addWidget(folder);
    fieldLayout->addWidget(field_, 1);
    newStack_->addWidget(newButton_);
    newStack_->addWidget(fieldRow);
    layout->addWidget(newStack_);
    setItemWidget(item(count() - 1), newRow_);
    syncNewCollectionRow();
    rebuilding_ = false;
    syncSelection();
}

bool LibrarySidebar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool exit = key->key() == Qt::Key_Escape ||
                          (key->key() == Qt::Key_Period && key->modifiers().testFlag(Qt::ControlModifier));
        if (exit) {
            state_.cancelNewCollection();
            return true;
        }
    }
    return QListWidget::eventFilter(watched, event);
}

void LibrarySidebar::syncNewCollectionRow() {
    if (!newStack_) return;
    newStack_->setCurrentIndex(state_.addingCollection() ? 1 : 0);
    if (field_->text() != state_.newCollection()) field_->setText(state_.newCollection());
}

int LibrarySidebar::rowFor(const LibrarySelection& selection) const {
    for (int row = 0; row < count(); ++row) {
        const QVariant value = item(row)->data(SelectionRole);
        if (value.isValid() && value.value<LibrarySelection>() == selection) return row;
    }
    return -1;
}

void LibrarySidebar::syncSelection() {
    rebuilding_ = true;
    const int row = rowFor(state_.selection().value_or(LibrarySelection::all()));
    // A deleted collection stays chosen although its row is gone: nothing is highlighted.
    if (row >= 0) {
        setCurrentRow(row);
    } else {
        clearSelection();
        setCurrentItem(nullptr);
    }
    rebuilding_ = false;
}

QListWidgetItem* LibrarySidebar::dropTargetAt(const QPoint& position) const {
    QListWidgetItem* target = itemAt(position);
    if (!target) return nullptr;
    const auto row = static_cast<Row>(target->data(RowRole).toInt());
    return row == Row::pinned || row == Row::collection ? target : nullptr;
}

void LibrarySidebar::setTargeted(QListWidgetItem* item) {
    if (item == targeted_) return;
    if (targeted_) targeted_->setData(TargetedRole, false);
    targeted_ = item;
    if (targeted_) targeted_->setData(TargetedRole, true);
}

void LibrarySidebar::dragEnterEvent(QDragEnterEvent* event) {
    if (LibraryDrag::references(event->mimeData())) {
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
        event->ignore();
    }
}

void LibrarySidebar::dragLeaveEvent(QDragLeaveEvent* event) {
    setTargeted(nullptr);
    event->accept();
}

void LibrarySidebar::dropEvent(QDropEvent* event) {
    setTargeted(nullptr);
    const auto refs = LibraryDrag::references(event->mimeData());
    QListWidgetItem* target = dropTargetAt(event->position().toPoint());
    if (!refs || !target) {
        event->ignore();
        return;
    }
    if (static_cast<Row>(target->data(RowRole).toInt()) == Row::pinned) {
        state_.pinDrop(*refs);
    } else {
        state_.fileRefs(*refs, target->data(SelectionRole).value<LibrarySelection>().collectionID);
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void LibrarySidebar::deleteCollectionAt(int row) {
    QListWidgetItem* target = item(row);
    if (!target || static_cast<Row>(target->data(RowRole).toInt()) != Row::collection) return;
    state_.deleteCollection(target->data(SelectionRole).value<LibrarySelection>().collectionID);
}

void LibrarySidebar::contextMenuEvent(QContextMenuEvent* event) {
    QListWidgetItem* target = itemAt(event->pos());
    if (!target || static_cast<Row>(target->data(RowRole).toInt()) != Row::collection) return;
    const std::int64_t id = target->data(SelectionRole).value<LibrarySelection>().collectionID;
    QMenu* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(SymbolIcon::icon(QStringLiteral("trash"), Theme::danger(), 14),
                                      QStringLiteral("Delete Collection"));
    connect(remove, &QAction::triggered, this, [this, id] { state_.deleteCollection(id); });
    menu->popup(event->globalPos());
}

}  // namespace tovra
