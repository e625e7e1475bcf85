/*
 * Lists clips or snippets, draws the rows with their section headers, and animates the selection
 * fill, the return marks, the scroll position and rows that join, leave or move. The model takes
 * its counts and header breaks from the shared state on reload(), but reads clips from the state's
 * own list at each call. The view's reload() measures the old layout before the model reloads,
 * then hands old and new to the change motion. followSelection() reads the model's selection,
 * which must be set before the call. Painting goes in layers: fill, leaving rows, the list's own
 * rows, arriving rows.
 */
#include "ui/launcher/LauncherRows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QtMath>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include "core/ClipTimeline.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/RowHighlight.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/ViewText.h"
#include "ui/launcher/LauncherMotion.h"
#include "ui/launcher/LauncherPaint.h"
#include "ui/launcher/LauncherText.h"
#include "ui/launcher/LauncherThumbnails.h"
#include "ui/launcher/QuickPasteState.h"

namespace tovra {

using LauncherPaint::pixelFont;
using LauncherPaint::withAlpha;

using namespace LauncherRowMetrics;

// ---- model

LauncherListModel::LauncherListModel(const QuickPasteState& state, QObject* parent)
    : QAbstractListModel(parent), state_(state), labels_(Calendar::current()) {}

// Snippets are copied, but for clips just their number and header breaks are taken, so this must
// run after the state's results change. now_ is fixed here as well, which gives the headers of one
// load the same reference time.
void LauncherListModel::reload() {
    beginResetModel();
    snippetMode_ = state_.snippetMode();
    if (snippetMode_) {
        snippets_ = state_.matchingSnippets();
        clipCount_ = 0;
        breaks_.clear();
    } else {
        snippets_.clear();
        clipCount_ = static_cast<int>(state_.results().size());
        breaks_ = labels_.breaks(state_.results());
        now_ = std::chrono::system_clock::now();
    }
    selection_ = state_.selection();
    endResetModel();
}

// Announces the row that lost the selection and the one that gained it: going from 2 to 5 reports
// rows 2 and 5. A row of -1 or past the end is skipped, so having no selection is allowed.
// Scrolling and the fill are left to the view's followSelection().
void LauncherListModel::setSelection(int selection) {
    const int old = selection_;
    selection_ = selection;
    for (int row : {old, selection})
        if (row >= 0 && row < rowCount()) emit dataChanged(index(row), index(row), {selectedRole});
}

int LauncherListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return snippetMode_ ? static_cast<int>(snippets_.size()) : clipCount_;
}

QVariant LauncherListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
        if (const Snippet* s = snippet(index.row())) return QString::fromStdString(s->keyword);
        if (const Clip* c = clip(index.row())) return oneLineText(c->preview);
        return {};
    case headerRole:
        if (const auto text = header(index.row())) return *text;
        return {};
    case selectedRole:
        return index.row() == selection_;
    default:
        return {};
    }
}

const Clip* LauncherListModel::clip(int row) const {
    // Both bounds are needed: clipCount_ is the number at the last reload, and the state's list
    // may have become shorter since. The pointer leads into that list, so it must not be kept
    // across a change of the results.
    if (snippetMode_ || row < 0 || row >= clipCount_ || row >= static_cast<int>(state_.results().size())) return nullptr;
    return &state_.results()[static_cast<std::size_t>(row)];
}

const Snippet* LauncherListModel::snippet(int row) const {
    return snippetMode_ && row >= 0 && row < rowCount() ? &snippets_[static_cast<std::size_t>(row)] : nullptr;
}

// Gives nullopt for a row out of range. The number is a snippet's id in snippet mode and a clip's
// id otherwise, so a key has meaning just within the current mode.
std::optional<std::int64_t> LauncherListModel::rowKey(int row) const {
    if (const Snippet* s = snippet(row)) return s->id;
    if (const Clip* c = clip(row)) return c->id;
    return std::nullopt;
}

bool LauncherListModel::hasHeader(int row) const {
    // Answers from the breaks stored at reload without formatting a label, which keeps it cheap
    // enough for layout and hit testing.
    return !snippetMode_ && row >= 0 && row < static_cast<int>(breaks_.size()) && breaks_[static_cast<std::size_t>(row)];
}

std::optional<QString> LauncherListModel::header(int row) const {
    const Clip* c = clip(row);
    if (!c || !hasHeader(row)) return std::nullopt;
    return labels_.label(*c, now_);
}

// ---- delegate

ListChangeMotion::Layout launcherRowsLayout(const std::vector<qint64>& ids, const std::vector<bool>& headers,
                                            double scroll, double viewport) {
    ListChangeMotion::Layout layout;
    layout.ids = ids;
    // Offsets count from the top of the content and the origin is minus the scroll: with a scroll
    // of 30, a row at offset 100 comes to 70, its place in the viewport.
    layout.origin = -scroll;
    layout.extent = itemHeight(true);
    layout.viewport = viewport;
    layout.offsets.reserve(ids.size());
    double top = 0;
    for (std::size_t row = 0; row < ids.size(); ++row) {
        layout.offsets.push_back(top);
        // A headers list shorter than the ids counts as no header for the remaining rows. The
        // heights come from the same itemHeight() as sizeHint(), and must stay equal to it, or the
        // change motion would start rows from places where the list never drew them.
        top += itemHeight(row < headers.size() && headers[row]);
    }
    return layout;
}

QSize LauncherRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Called for every row on each layout: no header text is formatted here.
    const auto* model = static_cast<const LauncherListModel*>(index.model());
    return {option.rect.width(), itemHeight(model->hasHeader(index.row()))};
}

void LauncherRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const LauncherListModel*>(index.model());
    QRect rect = option.rect;
    ListChangeMotion::Pose pose;
    // Snippet rows, and a delegate without a pose function, keep the default pose; the change
    // motion knows rows by clip id alone.
    if (const Clip* clip = model->clip(index.row()); clip && pose_) pose = pose_(clip->id);
    if (pose.opacity <= 0) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(painter->opacity() * pose.opacity);
    // The shift goes in before the clip rectangle is set, so the clip travels with the row. In the
    // other order a gliding row would be cut off at its resting place.
    painter->translate(0, pose.shift);
    // Text may ink far beyond its line (a stack of combining marks): it stays in its row.
    painter->setClipRect(rect, Qt::IntersectClip);
    if (const auto& header = model->header(index.row())) {
        paintHeader(*painter, QRect(rect.left(), rect.top(), rect.width(), headerHeight), *header);
        rect.setTop(rect.top() + headerHeight);
    }
    // The item's rectangle may include a header. Once the top has moved below it, the height is
    // set anew, so the content is rowHeight tall with or without a header.
    rect.setHeight(rowHeight);
    const auto key = model->rowKey(index.row());
    const qreal mark = key ? marks_.progress(*key) : 0;
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    if (const Clip* clip = model->clip(index.row())) paintClipRow(*painter, rect, *clip, mark, hovered);
    else if (const Snippet* snippet = model->snippet(index.row())) paintSnippetRow(*painter, rect, *snippet, mark, hovered);
    painter->restore();
}

void LauncherRowDelegate::paintHeader(QPainter& painter, const QRect& rect, const QString& text) {
    QFont font = pixelFont(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    painter.setFont(font);
    painter.setPen(Theme::secondaryText());
    painter.drawText(rect.adjusted(12, 10, -12, -4), Qt::AlignLeft | Qt::AlignBottom, text);
}

QRect LauncherRowDelegate::returnMarkRect(const QRect& row) {
    // Measured in the same font that paintTrailing() draws the mark with; a change to one needs
    // the other. For a row from 0 with a width of 300, right() is 299, so a mark 10 wide starts at
    // 299 - 12 - 10 = 277.
    const int width = QFontMetrics(pixelFont(12, QFont::Medium)).horizontalAdvance(LauncherText::returnMark);
    return QRect(row.right() - 12 - width, row.top(), width, row.height());
}

namespace {
// Hover tint only; the selection fill glides underneath (drawn by the list).
void paintHover(QPainter& painter, const QRect& rect, bool hovered) {
    if (hovered) RowHighlight::paint(painter, QRectF(rect), RowHighlight::look(false, true));
}

// The right-hand marks; returns the x where the text must stop. The ⏎ mark keeps its place
// while it grows in or shrinks away; the marks and text before it make room as it enters.
int paintTrailing(QPainter& painter, const QRect& rect, qreal returnMark, const std::vector<std::pair<QString, QColor>>& marks) {
    int right = rect.right() - 12;
    const LauncherPose pose = LauncherPose::returnMark(returnMark);
    if (pose.opacity > 0) {
        const QRect slot = LauncherRowDelegate::returnMarkRect(rect);
        painter.save();
        pose.apply(painter, QRectF(slot).center());
        painter.setFont(pixelFont(12, QFont::Medium));
        painter.setPen(Theme::accent());
        painter.drawText(slot, Qt::AlignCenter, LauncherText::returnMark);
        painter.restore();
        // The room taken follows the clamped opacity and not the scale, so an overshooting mark
        // pushes nothing further than its full slot. For a mark 10 wide, half way in, that is (10
        // + 12) × 0.5 = 11 pixels.
        right -= qRound((slot.width() + 12) * pose.opacity);
    }
    // Walks backwards because places are given out from the right edge: the last mark in the list
    // ends up rightmost. With right() at 299 and no return mark, two icons take the edge from 287
    // to 264 and then 241, and the text must stop at 237.
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        SymbolIcon::paint(painter, QRectF(right - 11, rect.center().y() - 5.5, 11, 11), it->first, it->second);
        right -= 11 + 12;
    }
    return right - 4;
}
}  // namespace

void LauncherRowDelegate::paintClipRow(QPainter& painter, const QRect& rect, const Clip& clip, qreal mark,
                                       bool hovered) const {
    paintHover(painter, rect, hovered);
    const QRectF thumb(rect.left() + 12, rect.center().y() - thumbnailSize / 2.0, thumbnailSize, thumbnailSize);
    thumbnails_.paint(painter, thumb, clip);

    std::vector<std::pair<QString, QColor>> marks;
    if (clip.pinned) marks.emplace_back(QStringLiteral("pin.fill"), Theme::accent());
    if (clip.containedSecret) marks.emplace_back(QStringLiteral("lock.fill"), Theme::secret());
    // The trailing marks come before the text, since the x they return decides how wide the
    // preview and the meta line may be.
    const int textRight = paintTrailing(painter, rect, mark, marks);
    const int textLeft = static_cast<int>(thumb.right()) + 12;
    // A very narrow row can put the right limit left of the text's start; the width is then 0 and
    // not negative.
    const int width = std::max(textRight - textLeft, 0);

    const QFont previewFont = pixelFont(13);
    painter.setFont(previewFont);
    painter.setPen(Theme::primaryText());
    // fontMetrics() reads the painter's current font, so each font has to be set before its text
    // is shortened, and the same width serves for shortening and drawing.
    const QString preview = painter.fontMetrics().elidedText(oneLineText(clip.preview), Qt::ElideRight, width);
    painter.drawText(QRect(textLeft, rect.top() + 7, width, 17), Qt::AlignLeft | Qt::AlignVCenter, preview);
    painter.setFont(pixelFont(10));
    painter.setPen(Theme::secondaryText());
    const QString meta = painter.fontMetrics().elidedText(LauncherText::metaLine(clip), Qt::ElideRight, width);
    painter.drawText(QRect(textLeft, rect.top() + 26, width, 13), Qt::AlignLeft | Qt::AlignVCenter, meta);
}

void LauncherRowDelegate::paintSnippetRow(QPainter& painter, const QRect& rect, const Snippet& snippet, qreal mark,
                                          bool hovered) {
    paintHover(painter, rect, hovered);
    SymbolIcon::paint(painter, QRectF(rect.left() + 12 + 5, rect.center().y() - 8, 16, 16), QStringLiteral("text.badge.plus"),
                      Theme::accent());
    const int textRight = paintTrailing(painter, rect, mark, {});
    // The icon is 16 wide, yet the text starts after a full thumbnailSize, so snippet text has the
    // same left edge as clip text.
    const int textLeft = rect.left() + 12 + thumbnailSize + 12;
    const int width = std::max(textRight - textLeft, 0);

    QFont keywordFont = pixelFont(13, QFont::DemiBold);
    keywordFont.setFamily(QStringLiteral("monospace"));
    keywordFont.setStyleHint(QFont::Monospace);
    painter.setFont(keywordFont);
    painter.setPen(Theme::accent());
    const QString keyword = QStringLiteral(";") + oneLineHead(snippet.keyword);
    const QString keywordText = painter.fontMetrics().elidedText(keyword, Qt::ElideRight, width);
    painter.drawText(QRect(textLeft, rect.top() + 7, width, 17), Qt::AlignLeft | Qt::AlignVCenter, keywordText);
    const int keywordWidth = painter.fontMetrics().horizontalAdvance(keywordText);
    // The title gets what the keyword leaves: with a width of 200 and a keyword of 60, it starts
    // 66 in and has 134. When the keyword and its gap of 6 fill the line, the title is left out.
    if (!snippet.title.empty() && keywordWidth + 6 < width) {
        painter.setFont(pixelFont(12));
        painter.setPen(Theme::primaryText());
        const int left = textLeft + keywordWidth + 6;
        const QString title = painter.fontMetrics().elidedText(oneLineHead(snippet.title), Qt::ElideRight, textRight - left);
        painter.drawText(QRect(left, rect.top() + 7, textRight - left, 17), Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    painter.setFont(pixelFont(10));
    painter.setPen(Theme::tertiaryText());
    const QString body = painter.fontMetrics().elidedText(oneLineHead(snippet.body), Qt::ElideRight, width);
    painter.drawText(QRect(textLeft, rect.top() + 26, width, 13), Qt::AlignLeft | Qt::AlignVCenter, body);
}

// ---- view

LauncherListView::LauncherListView(const AccessibilityPreferences& preferences, LauncherListModel& model,
                                   LauncherThumbnails& thumbnails, QWidget* parent)
    : QListView(parent), preferences_(preferences), model_(model), thumbnails_(thumbnails), motion_(1.0) {
    setModel(&model_);
    // The delegate asks for a row's pose through this callback at each paint, so a moving row
    // needs no change in the model, just a repaint of the viewport.
    setItemDelegate(new LauncherRowDelegate(
        thumbnails_, marks_, [this](std::int64_t id) { return rowPose(id); }, this));
    // Started once and left running: the change motion is given readings of this one clock for its
    // starts, poses and pruning, so restarting it during a motion would make rows jump.
    motionClock_.start();
    motionTick_.setInterval(16);
    // update() just queues the paint, so the tick that ends the motion still brings one last
    // repaint, with the rows at rest.
    connect(&motionTick_, &QTimer::timeout, this, [this] {
        viewport()->update();
        if (!motion_.prune(motionClock_.elapsed())) motionTick_.stop();
    });
    connect(&thumbnails_, &LauncherThumbnails::changed, viewport(), qOverload<>(&QWidget::update));
    setFrameShape(QFrame::NoFrame);
    // The selection lives in the model and its fill is drawn by paintEvent(), so the view's own
    // selection stays off; otherwise a second one could appear.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAttribute(Qt::WA_Hover);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    constexpr int inset = LauncherRowMetrics::listInset;
    setViewportMargins(inset, inset, inset, inset);
    setSpacing(0);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { glideFrame(value.toReal()); });
    connect(&scroll_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { verticalScrollBar()->setValue(qRound(value.toReal())); });
    connect(&animation_, &QAbstractAnimation::finished, this, [this] {
        // Marks that have left are forgotten; the selected one stays at full size.
        const QRegion before = markRegion();
        // The region is read before settle() drops the marks that have left; read afterwards, it
        // would miss their rows and their last frame could stay on screen.
        marks_.settle(model_.rowKey(model_.selection()), model_.selection());
        viewport()->update(before);
    });
}

QRectF LauncherListView::contentRect(int row) const {
    if (row < 0 || row >= model_.rowCount()) return {};
    QRect rect = visualRect(model_.index(row));
    if (model_.hasHeader(row)) rect.setTop(rect.top() + headerHeight);
    rect.setHeight(rowHeight);
    // Adding the scroll offsets gives a place in the content: a row at y 40 in the viewport with a
    // scroll of 100 is at 140. A glide keeps such rectangles, so it stays right when the list
    // scrolls under it. An invalid row gives a null rectangle, which callers test for.
    return QRectF(rect).translated(horizontalOffset(), verticalOffset());
}

QRect LauncherListView::rowRect(int row) const {
    return contentRect(row).translated(-horizontalOffset(), -verticalOffset()).toRect();
}

qreal LauncherListView::returnMarkProgress(int row) const {
    const auto key = model_.rowKey(row);
    return key ? marks_.progress(*key) : 0;
}

void LauncherListView::centre(int row, bool withMotion) {
    // Stopped even if the row turns out to be invalid, so an earlier scroll cannot go on toward a
    // selection that no longer holds.
    scroll_.stop();
    const QRectF rect = contentRect(row);
    if (rect.isNull()) return;
    QScrollBar& bar = *verticalScrollBar();
    // In a viewport 400 high, a row centred at 500 asks for 300, while one centred at 100 asks for
    // -100 and is held at the bar's minimum. Rows near either end therefore stand off centre.
    const int target = std::clamp(qRound(rect.center().y() - viewport()->height() / 2.0), bar.minimum(), bar.maximum());
    if (!withMotion || preferences_.reduceMotion() || target == bar.value()) {
        bar.setValue(target);
        return;
    }
    scroll_.setStartValue(static_cast<qreal>(bar.value()));
    scroll_.setEndValue(static_cast<qreal>(target));
    Motion::snappy().apply(scroll_, preferences_);
    scroll_.start();
}

bool LauncherListView::rowInView(int row) const {
    const QRectF rect = contentRect(row);
    const int top = verticalOffset();
    // The whole row has to be visible, its header not counted. With a scroll of 100 and a height
    // of 400, a row ending at 504 is out of view, as 504 exceeds 500.
    return !rect.isNull() && rect.top() >= top && rect.bottom() <= top + viewport()->height();
}

void LauncherListView::bringIntoView(int row) {
    const QRectF rect = contentRect(row);
    if (rect.isNull()) return;
    QScrollBar& bar = *verticalScrollBar();
    // Moves by the least that shows the row: a bottom at 540 in a viewport 400 high sets the bar
    // to 140. The top is checked last against the new value, so in a viewport lower than the row
    // the top wins. Rounding goes outward so that no part of a pixel is cut off.
    if (rect.bottom() > bar.value() + viewport()->height()) bar.setValue(qCeil(rect.bottom()) - viewport()->height());
    if (rect.top() < bar.value()) bar.setValue(qFloor(rect.top()));
}

void LauncherListView::mousePressEvent(QMouseEvent* event) {
    // A press on no row (a section header, the space below the rows) is the launcher's
    // background: it goes on to the launcher, which moves by it, and so do its moves.
    passingOn_ = !indexAt(event->position().toPoint()).isValid();
    if (passingOn_) return event->ignore();
    QListView::mousePressEvent(event);
}

void LauncherListView::mouseMoveEvent(QMouseEvent* event) {
    // Moves with no button held still reach the list, so hovering works even if the flag was left
    // set by a press whose release never arrived.
    if (passingOn_ && event->buttons() != Qt::NoButton) return event->ignore();
    QListView::mouseMoveEvent(event);
}

void LauncherListView::mouseReleaseEvent(QMouseEvent* event) {
    // Clears the flag whichever way the release goes, so the next press decides afresh.
    if (std::exchange(passingOn_, false)) return event->ignore();
    QListView::mouseReleaseEvent(event);
}

void LauncherListView::wheelEvent(QWheelEvent* event) {
    // The user's own scrolling wins over a scroll to the selection still under way.
    scroll_.stop();
    QListView::wheelEvent(event);
}

void LauncherListView::followSelection(bool glide, bool scrollWithMotion) {
    // The same clip, only at another row after a reload that kept the user's place: no scroll,
    // but a row the user could see is kept in view.
    const Clip* selected = model_.clip(model_.selection());
    const bool kept = keptSelection_ && selected && selected->id == *keptSelection_;
    // The kept id serves one call: the reload has already placed the list, and the next change of
    // selection must centre its row again. For snippets there is no selected clip, so they are
    // always centred.
    keptSelection_.reset();
    if (!kept) centre(model_.selection(), scrollWithMotion);
    else if (keptInView_) bringIntoView(model_.selection());
    placeBackground(glide);
}

void LauncherListView::placeBackground(bool glide) {
    const int selection = model_.selection();
    const QRectF target = contentRect(selection);
    // Stopping early does not emit finished, so the marks are not settled here and glide_ stays
    // where the last frame left it, ready to be the next start.
    animation_.stop();
    // Without a previous place or a new one there is nothing to glide between: the fill is put on
    // its target at once, and a null target makes it vanish.
    if (!glide || glide_.isNull() || target.isNull() || preferences_.reduceMotion()) {
        glide_ = target;
        marks_.settle(model_.rowKey(selection), selection);
        viewport()->update();
        return;
    }
    // The glide starts where the background stands now, also when it was still moving.
    glideFrom_ = glide_;
    glideTo_ = target;
    // Called before the animation starts, so the marks' clock is back at 0 when the first frame
    // sets it.
    marks_.glideTo(model_.rowKey(selection), selection);
    Motion::snappy().apply(animation_, preferences_);
    animation_.start();
}

void LauncherListView::glideFrame(qreal clock) {
    // Only the background's old and new place and the rows whose marks change are repainted;
    // the antialiased edge of the rounded fill reaches a pixel past its rectangle.
    const QPointF offset(horizontalOffset(), verticalOffset());
    const auto onScreen = [&offset](const QRectF& rect) { return rect.translated(-offset).toAlignedRect().adjusted(-1, -1, 1, 1); };
    // The old places must be gathered before glide_ and the marks' clock change below; otherwise
    // the fill would leave traces where it stood.
    QRegion dirty = markRegion() + onScreen(glide_);
    const auto lerp = [clock](qreal a, qreal b) { return a + (b - a) * clock; };
    // Each edge moves on its own and the clock is not clamped: a top going from 100 to 200 is at
    // 125 when the clock is 0.25, and at 205 when it is 1.05.
    glide_ = QRectF(QPointF(lerp(glideFrom_.left(), glideTo_.left()), lerp(glideFrom_.top(), glideTo_.top())),
                    QPointF(lerp(glideFrom_.right(), glideTo_.right()), lerp(glideFrom_.bottom(), glideTo_.bottom())));
    marks_.setClock(clock);
    viewport()->update(dirty + onScreen(glide_));
}

QRegion LauncherListView::markRegion() const {
    QRegion region;
    // Marks still shrinking on rows left earlier are in the list too, so their rows are repainted
    // along with the selected one. A row out of range adds an empty rectangle, which changes
    // nothing.
    for (const auto& mark : marks_.marks()) region += rowRect(mark.row);
    return region;
}

void LauncherListView::paintEvent(QPaintEvent* event) {
    // At rest the background sits exactly on the selected row (the layout may have changed),
    // and goes with it while the row glides to a new place.
    if (animation_.state() != QAbstractAnimation::Running) {
        // Recomputed at each paint at rest, so a new layout needs no call of its own to move the
        // fill. During a glide glideFrame() owns glide_, and setting it here would make the fill
        // jump to its end.
        glide_ = contentRect(model_.selection());
        if (const Clip* selected = model_.clip(model_.selection())) glide_.translate(0, rowPose(selected->id).shift);
    }
    {
        // The inner block ends this painter before QListView::paintEvent() opens its own on the
        // same viewport, as a widget can have just one active painter at a time.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        if (!glide_.isNull() && model_.rowCount() > 0) {
            QPainterPath path;
            path.addRoundedRect(glide_.translated(-horizontalOffset(), -verticalOffset()), RowHighlight::cornerRadius,
                                RowHighlight::cornerRadius);
            painter.fillPath(path, withAlpha(Theme::accent(), RowHighlight::selectedFillOpacity));
        }
        // Leaving rows are drawn before the list's own, so the rows closing the gap pass over them
        // as they fade.
        if (motion_.running()) paintMotion(painter, true);
    }
    QListView::paintEvent(event);
    if (motion_.running()) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        paintMotion(painter, false);
    }
    // Rows that left the screen let go of their pictures.
    thumbnails_.retain(visibleClipIDs());
}

// Runs at the end of each paint and has a second task besides the ids: it refreshes onScreen_, the
// copies that reload() hands to the change motion. Those have to be taken while the clips still
// exist, since a removed clip can no longer be read from the state.
std::unordered_set<std::int64_t> LauncherListView::visibleClipIDs() const {
    std::unordered_set<std::int64_t> ids;
    if (model_.snippetMode()) return ids;
    // Rows fading or gliding keep theirs until they are gone.
    for (const auto& [id, gone] : motion_.leaving()) ids.insert(id);
    for (const ListChangeMotion::Moving& moving : motion_.moving()) ids.insert(moving.id);
    // The base class's hit test is called on purpose: the view's own indexAt() answers with no row
    // on a header or a moving row, which would end the search although rows are in view.
    const QModelIndex first = QListView::indexAt(QPoint(1, 0));
    if (!first.isValid()) return ids;
    const int bottom = viewport()->height();
    onScreen_.clear();
    for (int row = first.row(); row < model_.rowCount(); ++row) {
        // Rows follow one another downward, so the first one starting at or below the bottom ends
        // the walk; its length depends on the viewport's height and not on the length of the list.
        if (visualRect(model_.index(row)).top() >= bottom) break;
        if (const Clip* clip = model_.clip(row)) {
            ids.insert(clip->id);
            // What a row needs to be drawn once it has gone from the state's list.
            onScreen_.insert_or_assign(clip->id, Gone{*clip, model_.header(row)});
        }
    }
    return ids;
}

void LauncherListView::reload() {
    const bool clipsBefore = !model_.snippetMode();
    // Built from the ids and headers stored at the last reload, because the model reads clips from
    // the state, whose list may already be the new one. The scroll offset too must be read before
    // the model resets.
    const ListChangeMotion::Layout before =
        launcherRowsLayout(rowIDs_, rowHeaders_, verticalOffset(), viewport()->height());
    // A reload that keeps the selected clip leaves the list where the user scrolled it (the rows
    // in view move by those that joined or left above them, as in the other lists) and the
    // selection follows its clip without scrolling to it.
    const int scrolled = verticalScrollBar()->value();
    const int selectedRow = model_.selection();
    const std::optional<std::int64_t> selectedBefore =
        selectedRow >= 0 && std::size_t(selectedRow) < rowIDs_.size() ? std::optional(rowIDs_[std::size_t(selectedRow)])
                                                                      : std::nullopt;
    // Measured before the reset for the same reason: afterwards the row number may belong to
    // another clip at another place.
    const bool selectionInView = rowInView(selectedRow);
    model_.reload();
    rowIDs_.clear();
    rowHeaders_.clear();
    if (!model_.snippetMode()) {
        const int rows = model_.rowCount();
        rowIDs_.reserve(std::size_t(rows));
        rowHeaders_.reserve(std::size_t(rows));
        for (int row = 0; row < rows; ++row) {
            // clip() cannot be null here: the model has just taken its row count from the same
            // list, and the loop stays below it.
            rowIDs_.push_back(model_.clip(row)->id);
            rowHeaders_.push_back(model_.hasHeader(row));
        }
    }
    // Searched by id, as the row number may have changed. This tests that the old clip is still
    // listed, not that it is still selected; followSelection() compares that itself.
    const bool stays = selectedBefore && std::find(rowIDs_.begin(), rowIDs_.end(), *selectedBefore) != rowIDs_.end();
    if (clipsBefore && !model_.snippetMode() && stays) {
        scroll_.stop();
        // A reset leaves the layout pending, and until it has run the scroll bar may still have
        // its old range, so clamping to it would put the list in the wrong place.
        executeDelayedItemsLayout();
        QScrollBar& bar = *verticalScrollBar();
        bar.setValue(std::clamp(scrolled, bar.minimum(), bar.maximum()));
        // Copies landing above push the selected clip down: one the user could see stays in
        // view (Return pastes it), the list moving no further than that takes.
        if (selectionInView) bringIntoView(model_.selection());
        // Remembered for the followSelection() call that may come after this reload, so that it
        // does not centre the clip and undo the place just restored.
        keptSelection_ = selectedBefore;
        keptInView_ = selectionInView;
        placeBackground(false);
    } else {
        followSelection(false, false);
    }
    const bool clips = clipsBefore && !model_.snippetMode();
    if (clips && rowIDs_ == before.ids) return;  // the same clips: redrawn in place
    // A switch to or from snippets has no common ids to move between, and a hidden list or Reduce
    // Motion needs no movement. In these cases a motion still under way is dropped too, so no row
    // stays at a shifted place.
    const bool animate = clips && isVisible() && !preferences_.reduceMotion();
    if (!animate) {
        motion_.clear();
        motionTick_.stop();
        return;
    }
    // Taken after the scroll position has been settled, so the motion covers what is seen on
    // screen: a row pushed down by 50 while the list scrolled by 50 has not moved.
    const ListChangeMotion::Layout after = launcherRowsLayout(rowIDs_, rowHeaders_, verticalOffset(), viewport()->height());
    motion_.change(before, after, motionClock_.elapsed(), onScreen_);
    if (motion_.running() && !motionTick_.isActive()) motionTick_.start();
    viewport()->update();
}

ListChangeMotion::Pose LauncherListView::rowPose(std::int64_t id) const {
    // With nothing moving the default pose is returned without reading the clock or looking up the
    // row.
    if (!motion_.running()) return {};
    return motion_.pose(id, motionClock_.elapsed());
}

std::vector<ListChangeOverlay<LauncherListView::Gone>::Leaving> LauncherListView::leavingItems() const {
    return motion_.leavingItems(-verticalOffset(), motionClock_.elapsed(), [this](const ListChangeMotion::Ghost& ghost, const Gone& gone) {
        // The height is that of the item when last on screen, with its header if it had one, so
        // the area matches what paintMotion() draws.
        return QRectF(0, ghost.position, viewport()->width(), itemHeight(gone.header.has_value()));
    });
}

std::vector<LauncherListView::LeavingRow> LauncherListView::leavingRows() const {
    std::vector<LeavingRow> out;
    for (const auto& row : leavingItems()) out.push_back({row.id, row.rect, row.pose.opacity});
    return out;
}

QModelIndex LauncherListView::indexAt(const QPoint& point) const {
    const QModelIndex index = QListView::indexAt(point);
    // A section's header is drawn at the top of its first row's item, but is no part of it.
    if (index.isValid() && model_.hasHeader(index.row()) && point.y() < visualRect(index).top() + headerHeight)
        return {};
    if (!motion_.running()) return index;
    // Leaving rows are no longer in the model, so a point on one gives no row, even where another
    // row's item lies beneath it.
    for (const LeavingRow& row : leavingRows()) {
        if (row.rect.contains(point)) return {};
    }
    const Clip* clip = model_.clip(index.row());
    if (!clip) return index;
    // The base class finds rows by their resting place, so the drawn place is checked too. An item
    // resting at 100 to 150 and shifted by 30 is hit at 140 but not at 110, where nothing of it is
    // seen.
    return visualRect(index).translated(0, qRound(rowPose(clip->id).shift)).contains(point) ? index : QModelIndex();
}

void LauncherListView::paintMotion(QPainter& painter, bool leaving) {
    const QRect area = viewport()->rect();
    const auto* delegate = static_cast<const LauncherRowDelegate*>(itemDelegate());
    if (leaving) {
        ListChangeOverlay<Gone>::paintLeaving(painter, area, leavingItems(), [&](const QRectF& drawn, const Gone& gone) {
            QRect rect = drawn.toRect();
            if (gone.header) {
                LauncherRowDelegate::paintHeader(painter, QRect(rect.left(), rect.top(), rect.width(), headerHeight),
                                                 *gone.header);
                rect.setTop(rect.top() + headerHeight);
            }
            rect.setHeight(rowHeight);
            // Drawn from the stored copy, with no return mark and no hover, as the row can no
            // longer be selected or pointed at.
            delegate->paintClipRow(painter, rect, gone.clip, 0, false);
        });
        return;
    }
    // Rows gliding in from beyond the edge: their place is out of view, so the list does not
    // draw them.
    motion_.paintArriving(
        area, [this](int row) { return visualRect(model_.index(row)); },
        [this](const ListChangeMotion::Moving& moving, const QRect& place) {
            // visualRect() gives the resting place and knows nothing of the motion, so the shift
            // is added to find where the row is now.
            return place.translated(0, qRound(rowPose(moving.id).shift));
        },
        [&](int row, const QRect& place) {
            // Filled in the way the view does for its own rows, so the same paint() can serve; it
            // looks up the row's pose itself.
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = place;
            delegate->paint(&painter, option, model_.index(row));
        });
}

}  // namespace tovra
