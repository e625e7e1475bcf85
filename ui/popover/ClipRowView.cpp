/*
 * Draws one clip as a clickable row and turns clicks, hover buttons and menu choices into the
 * owner's callbacks. setClip() stores a copy of the clip and, when the id is new, resets the hover
 * without animation. The value swap_ joins the two trailing displays: setHovering() moves it
 * between 0 for the markers and 1 for the buttons, applySwap() applies it to the buttons, and
 * paintEvent() draws the markers with what remains. Rows are reused, so work that outlasts an
 * event, such as an open menu, holds its own copy of the clip.
 */
#include "ui/popover/ClipRowView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

#include "platform/AccessibilityPreferences.h"
#include "platform/Clock.h"
#include "ui/chrome/MenuText.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/RowHighlight.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/TraceLines.h"
#include "ui/chrome/ViewText.h"
#include "ui/popover/PopoverStyle.h"
#include "ui/popover/SymbolButton.h"

namespace tovra {

using ClipRowPresenter::RowAction;

namespace {

QFont previewFont() { return PopoverStyle::font(13); }
QFont sourceFont() { return PopoverStyle::font(11); }

}  // namespace

// The taller of the thumbnail and the two text lines decides, with padding above and below. No
// clip enters into it, so the list can work out positions for rows that have no widget.
int ClipRowView::rowHeight() {
    const int text = QFontMetrics(previewFont()).height() + textSpacing + QFontMetrics(sourceFont()).height();
    return 2 * verticalPadding + std::max(thumbnailSize, text);
}

ClipRowView::ClipRowView(const AccessibilityPreferences& preferences, const Clock& clock,
                         ClipboardController& controller, const RowThumbnailFactory& thumbnails,
                         ClipRowCallbacks callbacks, QWidget* parent)
    : QAbstractButton(parent),
      preferences_(preferences),
      clock_(clock),
      callbacks_(std::move(callbacks)),
      highlight_(std::make_unique<RowHighlight::State>(preferences)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    PressableButtonStyle::attach(*this, preferences);
    connect(highlight_.get(), &RowHighlight::State::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A row that has not been given a clip yet ignores clicks.
        if (hasClip_) run(RowAction::paste, clip_);
    });

    // An empty factory falls back to the kind badges.
    thumbnail_ = (thumbnails ? thumbnails : kindBadgeThumbnails())(controller, thumbnailSize, this);
    // A click on the picture has to reach the row, where it pastes like a click on the text.
    thumbnail_->setAttribute(Qt::WA_TransparentForMouseEvents);

    const SymbolButton::Look look{QSize(actionDisc, actionDisc), actionGlyph, actionDisc};
    // Each button keeps its action for life, while setClip() changes only its symbol, tooltip and
    // tint. Index i must therefore mean the same action here as in
    // ClipRowPresenter::hoverActions().
    const RowAction actions[] = {RowAction::copy, RowAction::togglePin, RowAction::remove};
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i] = new SymbolButton(preferences, look, QString(), QString(), Theme::secondaryText(), this);
        buttons_[i]->hide();
        const RowAction action = actions[i];
        // The action runs alone: the button takes the click, so the row never sees it.
        connect(buttons_[i], &QAbstractButton::clicked, this, [this, action] {
            if (hasClip_) run(action, clip_);
        });
    }
    connect(&swapAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applySwap(value.toReal()); });
    setFixedHeight(rowHeight());
}

ClipRowView::~ClipRowView() = default;

QSize ClipRowView::sizeHint() const { return {356, rowHeight()}; }

void ClipRowView::setClip(const Clip& clip) {
    // Both comparisons need the old clip, so they come before clip_ is overwritten. The same id
    // means a reload, which leaves the hover and a running swap alone.
    const bool sameClip = hasClip_ && clip.id == clip_.id;
    const bool pinChanged = sameClip && clip.pinned != clip_.pinned;
    clip_ = clip;
    hasClip_ = true;
    // A secret's row shows its masked preview; only that, never another clip's text, reaches
    // the end-to-end tests' trace.
    if (clip_.containedSecret) {
        TraceLines::state(QStringLiteral("popover"), QStringLiteral("redacted"), QString::fromStdString(clip_.preview));
    }
    thumbnail_->setClip(clip_);
    const auto actions = ClipRowPresenter::hoverActions(clip_);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setSymbol(actions[i].symbol);
        buttons_[i]->setToolTip(actions[i].tooltip);
        buttons_[i]->setTint(actions[i].tint.value_or(Theme::secondaryText()));
    }
    // Index 1 is the favourite button. It bounces only when the pin of the same clip flips, not
    // when a reused row goes from an unpinned clip to a pinned one.
    if (pinChanged) buttons_[1]->bounce();
    if (!sameClip) {
        // A reused row: it is over a new clip now, hovered only if the pointer is on it.
        swapAnimation_.stop();
        hovering_ = underMouse();
        highlight_->setHovering(hovering_);
        // Jumps straight to the end state, so that a swap begun for the previous clip does not
        // play on under this one.
        applySwap(hovering_ ? 1 : 0);
    }
    update();
}

void ClipRowView::setHovering(bool hovering) {
    // Enter and leave events, the list's layout and a closing menu all report here, often with the
    // value already held; returning keeps a running swap going.
    if (hovering == hovering_) return;
    hovering_ = hovering;
    highlight_->setHovering(hovering);
    swapAnimation_.stop();
    Motion::snappy().apply(swapAnimation_, preferences_);
    // Without a duration there is nothing to animate, so the end state is applied directly.
    if (swapAnimation_.duration() == 0) {
        applySwap(hovering ? 1 : 0);
        return;
    }
    // Starts from where the swap stands: a pointer that leaves at 0.4 takes the buttons from 0.4
    // back to 0, with no jump to 1 first.
    swapAnimation_.setStartValue(swap_);
    swapAnimation_.setEndValue(hovering ? 1.0 : 0.0);
    swapAnimation_.start();
}

void ClipRowView::applySwap(qreal value) {
    // Clamped because swap_ serves as an opacity for the buttons, and 1 - swap_ as one for the
    // markers, even if the animation runs past its ends.
    swap_ = std::clamp(value, 0.0, 1.0);
    // The actions enter and leave fading and scaling from 0.85, anchored at the trailing edge.
    const bool shown = swap_ > 0.001;
    // Half-way through the swap this is 0.85 + 0.15 * 0.5 = 0.925.
    const qreal scale = actionsLeaveScale + (1 - actionsLeaveScale) * swap_;
    for (SymbolButton* button : buttons_) {
        // At 0 the buttons are hidden and not merely transparent, so a click where they would be
        // goes to the row.
        button->setVisible(shown);
        const QPoint origin = button->pos();
        // The trailing edge of the row's content, in the button's own coordinates. For the last
        // button that is its right edge; for the one before, it lies a gap and another disc
        // further right. All the buttons thus scale towards one point and move as a group.
        const QPointF anchor(width() - horizontalPadding - origin.x(), button->height() / 2.0);
        button->setTransition(swap_, scale, anchor);
    }
    update();
}

void ClipRowView::setFade(qreal opacity) {
    if (opacity == fade_) return;
    fade_ = opacity;
    if (opacity >= 1) {
        setGraphicsEffect(nullptr);  // at rest the row paints directly again
        return;
    }
    // The widget owns its effect and deletes it when another, or null, is set. Asking for it each
    // time avoids keeping a pointer that has gone stale.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    // A spring can dip below 0; values of 1 and more have already returned above.
    effect->setOpacity(std::max(0.0, opacity));
}

// How much width the text must leave free. It follows hovering_ and not swap_, so the text is cut
// to its new width once, when the hover changes, and does not shift with each animation step.
int ClipRowView::trailingWidth() const {
    if (hovering_) return 3 * actionDisc + 2 * trailingSpacing;
    const auto marks = ClipRowPresenter::markers(clip_);
    // With no markers the formula below would count minus one gap and give a negative width.
    if (marks.empty()) return 0;
    return static_cast<int>(marks.size()) * markerSize + static_cast<int>(marks.size() - 1) * trailingSpacing;
}

void ClipRowView::layoutTrailing() {
    int x = width() - horizontalPadding - actionDisc;
    const int y = (height() - actionDisc) / 2;
    // Goes backwards from the trailing edge, so the last button, Delete, sits outermost and each
    // earlier one lies a disc and a gap further left.
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
        (*it)->move(x, y);
        x -= actionDisc + trailingSpacing;
    }
    thumbnail_->move(horizontalPadding, (height() - thumbnailSize) / 2);
}

void ClipRowView::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The buttons are placed first, because applySwap() works out their anchors from their
    // positions and the row's width.
    layoutTrailing();
    applySwap(swap_);
}

void ClipRowView::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void ClipRowView::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

QString ClipRowView::sourceLineText() const {
    const auto line = ClipRowPresenter::sourceLine(clip_, clock_.now());
    return line.appName ? QStringLiteral("%1 \u00B7 %2").arg(*line.appName, line.age) : line.age;
}

void ClipRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    RowHighlight::paint(painter, QRectF(rect()), highlight_->current());
    if (!hasClip_) return;

    const int textLeft = horizontalPadding + thumbnailSize + spacing;
    // The minimum gap stays even when nothing stands at the trailing edge; markers or buttons add
    // their width to it.
    const int textRight = width() - horizontalPadding - (trailingWidth() > 0 ? trailingWidth() + minSpacer : minSpacer);
    const int textWidth = std::max(0, textRight - textLeft);
    const QFontMetrics previewMetrics(previewFont());
    const QFontMetrics sourceMetrics(sourceFont());
    const int blockHeight = previewMetrics.height() + textSpacing + sourceMetrics.height();
    // rowHeight() measures the same two fonts and the same gap, so the centred block always fits
    // inside the padding.
    int y = (height() - blockHeight) / 2;

    painter.setPen(Theme::primaryText());
    previewLine_.set(onelinePreview(), previewFont(), textWidth);
    previewLine_.draw(painter, QRect(textLeft, y, textWidth, previewMetrics.height()));
    y += previewMetrics.height() + textSpacing;

    // Source line: application · age, each part in its own shade, cut when too long.
    const auto line = ClipRowPresenter::sourceLine(clip_, clock_.now());
    const QRect lineRect(textLeft, y, textWidth, sourceMetrics.height());
    int x = textLeft;
    ageLine_.set(line.age, sourceFont());
    if (line.appName) {
        dotLine_.set(QStringLiteral("\u00B7"), sourceFont());
        const int dotWidth = dotLine_.advance();
        // The age is measured first and keeps its full width; the name gets what is left after the
        // dot and two gaps of 5. With 200 pixels of text width, an age of 40 and a dot of 3, the
        // name has 200 - 40 - 3 - 10 = 147.
        const int nameRoom = std::max(0, textWidth - ageLine_.advance() - dotWidth - 10);
        nameLine_.set(*line.appName, sourceFont(), nameRoom);
        painter.setPen(Theme::tertiaryText());
        nameLine_.draw(painter, QRect(x, y, nameRoom, lineRect.height()));
        // Moves on by the width of the name itself and not by nameRoom, so the dot follows closely
        // after a short name.
        x += nameLine_.advance() + 5;
        painter.setPen(PopoverStyle::quaternaryText());
        dotLine_.draw(painter, QRect(x, y, dotWidth, lineRect.height()));
        x += dotWidth + 5;
    }
    painter.setPen(Theme::tertiaryText());
    ageLine_.draw(painter, QRect(x, y, std::max(0, lineRect.right() - x), lineRect.height()));

    // Markers, fading out as the actions come in.
    if (swap_ < 1) {
        // The opacity applies to whatever is painted after it, so the markers have to come last.
        painter.setOpacity(1 - swap_);
        for (const auto& [area, mark] : markerRects()) SymbolIcon::paint(painter, QRectF(area), mark.symbol, mark.colour);
    }
}

// The cache goes by the preview text and not by the clip's id: an edited preview is converted
// again, while another clip with the same text is not.
const QString& ClipRowView::onelinePreview() {
    // Converted once per clip, not on every paint (hover, press and scrolling repaint rows often).
    if (oneline_.preview != clip_.preview) oneline_ = {clip_.preview, oneLineText(clip_.preview)};
    return oneline_.text;
}

// Painting and tooltips both take their rectangles from here, so the area that answers the pointer
// stays where the marker is drawn.
std::vector<std::pair<QRect, ClipRowPresenter::Marker>> ClipRowView::markerRects() const {
    std::vector<std::pair<QRect, ClipRowPresenter::Marker>> out;
    const auto marks = ClipRowPresenter::markers(clip_);
    if (marks.empty()) return out;
    // The markers end at the same trailing edge as the buttons. Their total width is that of n
    // markers and n - 1 gaps, as in trailingWidth().
    int x = width() - horizontalPadding - static_cast<int>(marks.size()) * markerSize -
            static_cast<int>(marks.size() - 1) * trailingSpacing;
    const int y = (height() - markerSize) / 2;
    for (const auto& mark : marks) {
        out.emplace_back(QRect(x, y, markerSize, markerSize), mark);
        x += markerSize + trailingSpacing;
    }
    return out;
}

bool ClipRowView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && hasClip_ && swap_ < 1) {
        // The secret marker explains itself.
        auto* help = static_cast<QHelpEvent*>(event);
        for (const auto& [area, mark] : markerRects()) {
            // The marker is small, so its tooltip also answers three pixels beyond each side.
            if (!mark.tooltip.isEmpty() && area.adjusted(-3, -3, 3, 3).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), mark.tooltip, this, area);
                return true;
            }
        }
        // Away from the markers, a tip still on screen is taken down, and the ignored event goes
        // on to the parent widget.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QAbstractButton::event(event);
}

std::unique_ptr<QMenu> ClipRowView::makeContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    // The menu acts on the clip it was opened on: while it is open a reload may hand this
    // row another clip.
    const Clip clip = clip_;
    for (const auto& item : ClipRowPresenter::contextMenu(clip)) {
        using Type = ClipRowPresenter::MenuItem::Type;
        if (item.type == Type::divider) {
            menu->addSeparator();
        } else if (item.type == Type::submenu) {
            // Qt reads an ampersand in a menu title as a shortcut mark, so "Transform & Paste"
            // cannot be handed over as it is.
            QMenu* sub = menu->addMenu(MenuText::literal(item.title));
            for (Transform transform : item.transforms) {
                QAction* action = sub->addAction(MenuText::literal(viewText(title(transform))));
                action->setData(QString::fromLatin1(id(transform).data(), static_cast<qsizetype>(id(transform).size())));
                // Calls the callback directly, since run() has no parameter for the transform.
                connect(action, &QAction::triggered, this, [this, clip, transform] {
                    if (callbacks_.onTransform) callbacks_.onTransform(clip, transform);
                });
            }
        } else {
            const QColor tint = item.destructive ? Theme::danger() : Theme::primaryText();
            QAction* action = menu->addAction(SymbolIcon::icon(item.symbol, tint), MenuText::literal(item.title));
            // Only plain action items get this far, and contextMenu() gives each of those an
            // action, so the optional holds a value.
            const RowAction what = *item.action;
            connect(action, &QAction::triggered, this, [this, clip, what] { run(what, clip); });
        }
    }
    return menu;
}

void ClipRowView::contextMenuEvent(QContextMenuEvent* event) {
    if (!hasClip_) return;
    // Shown without a nested event loop; the menu deletes itself once closed.
    QMenu* menu = makeContextMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu holds the pointer while open, so this row never hears it leave: once the menu
    // is gone, ask where the pointer is instead of keeping a hover it may have lost.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        // aboutToHide arrives before the menu is gone, so the check waits for the next turn of the
        // event loop. The row may have been hidden meanwhile, and a hidden row is not hovered.
        QTimer::singleShot(0, this, [this] { setHovering(isVisible() && rect().contains(mapFromGlobal(QCursor::pos()))); });
    });
    menu->popup(event->globalPos());
}

// A callback the owner left unset is skipped, and its action then does nothing.
void ClipRowView::run(RowAction action, Clip clip) {
    // `clip` is a copy: a callback may lead to this row being reused.
    switch (action) {
        case RowAction::paste:
            if (callbacks_.onPaste) callbacks_.onPaste(clip);
            break;
        case RowAction::copy:
            if (callbacks_.onCopy) callbacks_.onCopy(clip);
            break;
        case RowAction::togglePin:
            if (callbacks_.onTogglePin) callbacks_.onTogglePin(clip);
            break;
        case RowAction::remove:
            if (callbacks_.onDelete) callbacks_.onDelete(clip);
            break;
        case RowAction::transform: break;  // runs through the submenu's items
    }
}

}  // namespace tovra
