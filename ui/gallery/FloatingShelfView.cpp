/*
 * Builds a column of header, divider gap and a stack of three pages, and keeps the stack in step
 * with the state object. A change of the clips or of the lock runs showClips(), which refills the
 * list and picks the page. Tile clicks go straight to the state, the close button's through a
 * queued call. Mouse events that reach this widget are offered to the background drag first and go
 * to the base class when it declines.
 */
#include "ui/gallery/FloatingShelfView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "controller/ClipboardController.h"
#include "ui/chrome/LockedView.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/gallery/FloatingShelfList.h"
#include "ui/gallery/FloatingShelfText.h"

namespace tovra {
namespace {

using namespace FloatingShelfLayout;

QLabel* symbolLabel(const QString& name, int size, const QColor& tint, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolIcon::pixmap(name, size, tint, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// Scales the alpha the colour already has instead of replacing it: the divider's 46 of 255, about
// 0.18, times 0.5 gives about 0.09.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

}  // namespace

FloatingShelfView::FloatingShelfView(ClipViewContext& context, FloatingShelfLoads loads,
                                     std::function<void()> onClose, QWidget* parent)
    : FrostedSurface(context.accessibility, context.windowSystem, parent), context_(context) {
    setCornerRadius(FloatingShelfLayout::cornerRadius);
    setFixedSize(FloatingShelfLayout::width, FloatingShelfLayout::height);
    // Has to exist before showClips() runs at the end of this constructor. As a child of the view
    // it is deleted with it. `loads` and `onClose` are moved from here, so nothing below may use
    // them.
    state_ = new FloatingShelfState(context.controller, std::move(loads), std::move(onClose), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(headerHorizontal, headerVertical, headerHorizontal, headerVertical);
    row->setSpacing(headerSpacing);
    row->addWidget(symbolLabel(FloatingShelfText::headerSymbol, headerIconSize, Theme::pinned(), header),
                   0, Qt::AlignVCenter);
    auto* title = new QLabel(FloatingShelfText::title, header);
    QFont titleFont = title->font();
    titleFont.setPixelSize(titleSize);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    close_ = new QToolButton(header);
    close_->setAutoRaise(true);
    close_->setFixedSize(closeFrame, closeFrame);
    close_->setIcon(SymbolIcon::icon(FloatingShelfText::closeSymbol, Theme::secondaryText(), closeGlyph));
    close_->setIconSize(QSize(closeGlyph, closeGlyph));
    close_->setToolTip(FloatingShelfText::closeHelp);
    close_->setAccessibleName(FloatingShelfText::closeHelp);
    // Neither a click nor the Tab key moves the keyboard focus to the button.
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    row->addWidget(close_, 0, Qt::AlignVCenter);
    column->addWidget(header);
    header->adjustSize();
    // The column starts at y 0 without margins or spacing, so the header's preferred height is
    // also the y where the divider's line of room begins. A top margin or spacing added to the
    // column would have to be added here too.
    dividerY_ = header->sizeHint().height();

    // The divider is painted; this keeps its line of room.
    column->addSpacing(1);

    body_ = new QStackedWidget(this);
    auto* emptyPage = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->setContentsMargins(emptyInset, emptyInset, emptyInset, emptyInset);
    emptyColumn->setSpacing(emptySpacing);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(symbolLabel(FloatingShelfText::emptySymbol, emptySymbolSize, Theme::tertiaryText(), emptyPage),
                           0, Qt::AlignHCenter);
    empty_ = new QLabel(FloatingShelfText::emptyText, emptyPage);
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont caption = empty_->font();
    caption.setPixelSize(11);
    empty_->setFont(caption);
    QPalette palette = empty_->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryText());
    empty_->setPalette(palette);
    emptyColumn->addWidget(empty_);
    emptyColumn->addStretch(1);
    // Has to be the first page added: showsEmptyState() and showClips() find it by index 0, as no
    // member points to it.
    body_->addWidget(emptyPage);

    // While the vault is locked: the popover's words and its Unlock, in the shelf's width.
    locked_ = new LockedView(&context.accessibility,
                             LockedView::Look{.markSize = 28, .titlePixels = 12, .textPixels = 11, .spacing = 8,
                                              .margins = {emptyInset, emptyInset, emptyInset, emptyInset}},
                             body_);
    locked_->follow(context.controller);
    body_->addWidget(locked_);

    list_ = new FloatingShelfList(context, body_);
    list_->onPress = [this](const Clip& clip) { state_->pressTile(clip); };
    body_->addWidget(list_);
    // The stretch gives the pages all the height the header and the divider leave of the fixed
    // 440.
    column->addWidget(body_, 1);

    // The queued call has this view as its context, so Qt discards it if the view is deleted first
    // and `state_` is not touched afterwards.
    connect(close_, &QToolButton::clicked, this, [this] {
        // Closing drops this view; the hook runs after the click has finished.
        QMetaObject::invokeMethod(this, [this] { state_->pressClose(); }, Qt::QueuedConnection);
    });
    connect(state_, &FloatingShelfState::clipsChanged, this, &FloatingShelfView::showClips);
    // The state connected to this signal earlier, in its constructor, so on a lock the clips are
    // already emptied when showClips() runs from here. On an unlock this connection takes the
    // locked page away without waiting for the clips to change.
    connect(&context.controller, &ClipboardController::isUnlockedChanged, this, &FloatingShelfView::showClips);
    // No load has answered yet, so the view starts on the empty page, or on the locked one.
    showClips();
}

FloatingShelfView::~FloatingShelfView() = default;

bool FloatingShelfView::showsEmptyState() const { return body_->currentIndex() == 0; }

bool FloatingShelfView::showsLockedState() const { return body_->currentWidget() == locked_; }

QString FloatingShelfView::emptyText() const { return empty_->text(); }

// The lock outranks the contents: a locked vault shows its own page even though the list is empty
// then too.
void FloatingShelfView::showClips() {
    // Filled whichever page is chosen, so the hidden list doesn't keep tiles of clips the state
    // has dropped.
    list_->setClips(state_->clips());
    if (!context_.controller.isUnlocked()) {
        body_->setCurrentWidget(locked_);
    } else {
        body_->setCurrentWidget(state_->clips().empty() ? body_->widget(0) : list_);
    }
}

void FloatingShelfView::paintEvent(QPaintEvent* event) {
    // The backdrop goes first; painted later it would cover the divider.
    FrostedSurface::paintEvent(event);
    QPainter painter(this);
    painter.setPen(withAlpha(QColor(255, 255, 255, 46), dividerOpacity));
    // The half pixel centres the line in its row: with a header 34 high, a pen one wide at y 34.5
    // covers 34 to 35, the room the column keeps.
    painter.drawLine(QPointF(0, dividerY_ + 0.5), QPointF(FloatingShelfLayout::width, dividerY_ + 0.5));
}

void FloatingShelfView::mousePressEvent(QMouseEvent* event) {
    if (!drag_.press(*event)) return FrostedSurface::mousePressEvent(event);
    event->accept();
}

void FloatingShelfView::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_.move(*event, *window())) return FrostedSurface::mouseMoveEvent(event);
    event->accept();
}

// Unlike a press or a move, a release goes to both: the drag has to end, and the base class sees
// the release whether or not a drag was running.
void FloatingShelfView::mouseReleaseEvent(QMouseEvent* event) {
    drag_.release(*event);
    FrostedSurface::mouseReleaseEvent(event);
}

}  // namespace tovra
