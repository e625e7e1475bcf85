/*
 * Builds a scrolling dashboard of three sections (favourite cards, palette chips, type tiles) and
 * keeps it in step with a presenter. The fixed widgets are built once; afterwards the presenter's
 * signals lead to showPinned() and showList(), which update cards, chips and tiles in place and
 * both end in refreshSections(), where visibility, titles and counts are set. Favourites and
 * palette share one card store. The first show event tells the presenter that it appeared and
 * starts a staggered reveal, and revealed() and settled() tell a caller when animations and loads
 * are done.
 */
#include "ui/gallery/WidgetsBento.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "controller/ClipboardController.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/MachinedCircle.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/CardPreviewStore.h"
#include "ui/clip/ClipCardDelegate.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ClipViewText.h"
#include "ui/gallery/FloatingShelfList.h"
#include "ui/gallery/PaletteStrip.h"
#include "ui/gallery/TileHover.h"
#include "ui/gallery/TypeTile.h"
#include "ui/gallery/ScrollEdgeFade.h"

namespace tovra {
namespace {

using namespace WidgetsBentoLayout;

QFont pixelFont(int pixels, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}


// A section fades in and rises 14 into its place.
class RevealEffect final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    void setProgress(qreal progress) {
        progress_ = progress;
        update();
    }
    qreal progress() const { return progress_; }

    // Extended downwards because the section is drawn up to `revealOffset` below its place;
    // without the extra room that part would lie outside the area the effect may repaint.
    QRectF boundingRectFor(const QRectF& rect) const override { return rect.adjusted(0, 0, 0, revealOffset); }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        // NoPad keeps the pixmap to the section's own bounds, without the room that
        // boundingRectFor() adds.
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(progress_);
        // At progress 0.5 the section stands 7 below its place at half opacity.
        painter->drawPixmap(QPointF(offset) + QPointF(0, revealOffset * (1 - progress_)), pixmap);
        painter->restore();
    }

private:
    // Starts at 0, so a section with this effect is invisible until reveal() animates it.
    qreal progress_ = 0;
};

// The count beside a section's title, on a faint capsule. A new number rolls in from below
// while the old one leaves upwards (snappy spring), at once under Reduce Motion.
class CountBadge final : public QLabel {
public:
    CountBadge(const AccessibilityPreferences& preferences, QWidget* parent)
        : QLabel(parent), preferences_(preferences) {
        setFont(pixelFont(badgeTextSize, QFont::DemiBold));
        setContentsMargins(badgeHorizontal, badgeVertical, badgeHorizontal, badgeVertical);
        const Spring& snappy = Motion::snappy();
        // The roll always runs from 0 to 1; its duration is set in setCount(), since Reduce Motion
        // may change between two counts.
        roll_.setStartValue(0.0);
        roll_.setEndValue(1.0);
        roll_.setEasingCurve(snappy.easingCurve());
        QObject::connect(&roll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            progress_ = value.toReal();
            update();
        });
    }

    // An unchanged number returns early, so refreshing the sections does not restart a roll. The
    // first number has nothing to replace and appears at once. A change in the middle of a roll
    // starts a new one, with the latest number as the one that leaves.
    void setCount(int count) {
        const QString shown = QString::number(count);
        if (shown == text()) return;
        const bool first = text().isEmpty();
        previous_ = text();
        setText(shown);
        const auto duration = Motion::snappy().duration(preferences_.reduceMotion());
        roll_.stop();
        // The settled state comes first, so that the early return below leaves the new number
        // fully drawn.
        progress_ = 1;
        if (first || duration.count() == 0) return;
        roll_.setDuration(static_cast<int>(duration.count()));
        progress_ = 0;
        roll_.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal r = height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(Qt::white, badgeFillOpacity));
        painter.drawRoundedRect(QRectF(rect()), r, r);
        painter.setClipRect(rect());
        painter.setFont(font());
        const QRectF area = contentsRect();
        // With a text area 10 high the numbers travel 6: at progress 0.25 the old one is 1.5 up at
        // 75 % of its opacity, the new one 4.5 below its place at 25 %.
        const qreal travel = area.height() * 0.6;
        if (progress_ < 1) {
            painter.setPen(withOpacity(Theme::tertiaryText(), 1 - progress_));
            painter.drawText(area.translated(0, -travel * progress_), Qt::AlignCenter, previous_);
        }
        painter.setPen(withOpacity(Theme::tertiaryText(), progress_));
        painter.drawText(area.translated(0, travel * (1 - progress_)), Qt::AlignCenter, text());
    }

private:
    const AccessibilityPreferences& preferences_;
    QVariantAnimation roll_;
    QString previous_;
    qreal progress_ = 1;
};

// The symbol on its machined disc, for the empty favourites.
class HintMark final : public QWidget {
public:
    // Leaves 2 of room on each side of the disc.
    explicit HintMark(QWidget* parent) : QWidget(parent) { setFixedSize(hintCircle + 4, hintCircle + 4); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(width() / 2.0, height() / 2.0);
        MachinedCircle::paint(painter, centre, hintCircle);
        SymbolIcon::paint(painter, QRectF(centre - QPointF(hintSymbolSize / 2.0, hintSymbolSize / 2.0),
                                          QSizeF(hintSymbolSize, hintSymbolSize)),
                          WidgetsBentoText::hintSymbol, withOpacity(Theme::accent(), hintSymbolOpacity));
    }
};

// The empty favourites' box: a faint rounded rectangle holding the mark and the hint.
class HintBox final : public QWidget {
public:
    // Hands its label back through `label`, so the dashboard can read the hint later. The label
    // belongs to the box, so that pointer is good only as long as the box lives.
    HintBox(QLabel*& label, QWidget* parent) : QWidget(parent) {
        setMinimumHeight(hintMinimumHeight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(hintHorizontal, 0, hintHorizontal, 0);
        row->setSpacing(hintSpacing);
        row->addWidget(new HintMark(this), 0, Qt::AlignVCenter);
        label = new QLabel(WidgetsBentoText::hintText, this);
        label->setWordWrap(true);
        label->setFont(pixelFont(12, QFont::Normal));
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Theme::tertiaryText());
        label->setPalette(p);
        row->addWidget(label, 1, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a unit in, so that the border, 1 wide and centred on its path, stays inside the
        // widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, hintRadius, hintRadius);
        painter.fillPath(shape, withOpacity(Qt::white, hintFillOpacity));
        painter.setPen(QPen(withOpacity(Qt::white, hintBorderOpacity), 1));
        painter.drawPath(shape);
    }
};

// The type tiles in adaptive columns at least 168 wide, 12 apart both ways.
class TypeGrid final : public QWidget {
public:
    using QWidget::QWidget;
    // Takes the new order of tiles, which must already be children of this grid. Tiles left out
    // are not deleted here; the caller retires them.
    void setTiles(std::vector<TypeTile*> tiles) {
        tiles_ = std::move(tiles);
        // A child created under a parent that is already visible stays hidden until it is shown.
        for (TypeTile* tile : tiles_) tile->show();
        // The number of tiles decides the height, so the layout has to ask again. arrange() is
        // then called directly, because a resize event comes only if the size really changes.
        updateGeometry();
        arrange();
    }
    const std::vector<TypeTile*>& tiles() const { return tiles_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int n = static_cast<int>(tiles_.size());
        if (n == 0) return 0;
        // Rounds up to whole rows: 5 tiles at width 540 make 3 columns and 2 rows, so the height
        // is 2 × 92 + 12 = 196.
        const int rows = (n + columns(width) - 1) / columns(width);
        return rows * TypeTile::height + (rows - 1) * gridSpacing;
    }
    QSize sizeHint() const override { return {gridMinimumColumn, heightForWidth(gridMinimumColumn)}; }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(); }

private:
    // One gap is added to the width because n columns have only n - 1 gaps between them: 348 gives
    // 360 / 180 = 2 columns, 347 gives 1. A narrower grid still gets one column.
    static int columns(int width) { return std::max(1, (width + gridSpacing) / (gridMinimumColumn + gridSpacing)); }
    void arrange() {
        const int cols = columns(width());
        // Whole pixels; what the division leaves over stays empty at the right. Width 540 with 3
        // columns gives 172 each.
        const int columnWidth = (width() - (cols - 1) * gridSpacing) / cols;
        for (std::size_t i = 0; i < tiles_.size(); ++i) {
            const int column = static_cast<int>(i) % cols;
            const int row = static_cast<int>(i) / cols;
            // Filled row by row: in that grid of width 540 the fifth tile goes to column 1, row 1,
            // at x 184 and y 104.
            tiles_[i]->setGeometry(column * (columnWidth + gridSpacing), row * (TypeTile::height + gridSpacing),
                                   columnWidth, TypeTile::height);
        }
    }

    std::vector<TypeTile*> tiles_;
};

}  // namespace

// The widgets of one section. They belong to the widget tree and are only pointed at here.
// `reveal` belongs to `frame`, which deletes it when its effect is replaced, so the pointer must
// be cleared at the same moment; null means that the section is not, or no longer, being revealed.
struct WidgetsBento::Section {
    BentoSection::Kind kind;
    // The place in the reveal's order: a section waits `index` steps before it fades in.
    int index = 0;
    QWidget* frame = nullptr;
    QLabel* title = nullptr;
    CountBadge* badge = nullptr;
    RevealEffect* reveal = nullptr;
    // What its title label was last drawn with.
    QString drawnTitle, drawnSymbol;
    // No real pixel ratio is 0, so the first refresh always draws the label.
    qreal drawnRatio = 0;
    QColor drawnColor;
};

WidgetsBento::WidgetsBento(ClipViewContext& context, WidgetsBentoPresenter::Inputs inputs, QWidget* parent)
    : QScrollArea(parent),
      context_(context),
      presenter_(std::make_unique<WidgetsBentoPresenter>(context.controller, std::move(inputs))),
      cards_(std::make_unique<CardPreviewStore>(context, static_cast<int>(ClipCard::width * 2))) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 2px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    // Needs `cards_`, which it hands to the delegate and the palette, and creates `favorites_`,
    // which the connections below use.
    build();
    connect(presenter_.get(), &WidgetsBentoPresenter::pinnedChanged, this, &WidgetsBento::showPinned);
    connect(presenter_.get(), &WidgetsBentoPresenter::listChanged, this, &WidgetsBento::showList);
    // A preview or an app icon that arrives repaints the favourites' whole viewport.
    connect(cards_.get(), &CardPreviewStore::changed, favorites_->viewport(), qOverload<>(&QWidget::update));
    connect(&context_.appIcons, &AppIconCache::iconFound, favorites_->viewport(), qOverload<>(&QWidget::update));
    // Fills the sections right away, without waiting for a first signal.
    showPinned();
    showList();
}

// Defined here, where Section is a complete type, as deleting the entries of `sections_` needs.
WidgetsBento::~WidgetsBento() = default;

void WidgetsBento::build() {
    auto* column = new QWidget(this);
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(sectionSpacing);
    layout->setAlignment(Qt::AlignTop);
    // Decides whether reveal effects are made at all. reveal() asks the setting again, so one
    // switched on in between still takes effect.
    const bool reduceMotion = context_.accessibility.reduceMotion();

    // Wraps `body` in a frame under a header with title and count. The frame becomes the body's
    // parent and so its owner. Titles and counts stay empty until refreshSections(), and the order
    // of the calls is the order from top to bottom.
    const auto addSection = [&](BentoSection::Kind kind, int index, QWidget* body) {
        auto section = std::make_unique<Section>();
        section->kind = kind;
        section->index = index;
        section->frame = new QWidget(column);
        auto* inner = new QVBoxLayout(section->frame);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(sectionInnerSpacing);
        auto* header = new QHBoxLayout;
        header->setSpacing(headerSpacing);
        section->title = new QLabel(section->frame);
        section->title->setTextFormat(Qt::PlainText);
        section->title->setFont(pixelFont(headerTextSize, QFont::DemiBold));
        QPalette p = section->title->palette();
        p.setColor(QPalette::WindowText, Theme::secondaryText());
        section->title->setPalette(p);
        header->addWidget(section->title, 0, Qt::AlignVCenter);
        section->badge = new CountBadge(context_.accessibility, section->frame);
        header->addWidget(section->badge, 0, Qt::AlignVCenter);
        header->addStretch(1);
        inner->addLayout(header);
        body->setParent(section->frame);
        inner->addWidget(body);
        if (!reduceMotion) {
            section->reveal = new RevealEffect(section->frame);
            section->frame->setGraphicsEffect(section->reveal);
        }
        layout->addWidget(section->frame);
        sections_.push_back(std::move(section));
    };

    favoriteBody_ = new QWidget;
    auto* favoriteColumn = new QVBoxLayout(favoriteBody_);
    favoriteColumn->setContentsMargins(0, 0, 0, 0);
    favoriteColumn->setSpacing(0);
    // The constructor sets `hint_` as well.
    hintBox_ = new HintBox(hint_, favoriteBody_);
    hintBox_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    favoriteColumn->addWidget(hintBox_);
    favorites_ = new QListView(favoriteBody_);
    favorites_->setObjectName(QStringLiteral("FavoriteStrip"));
    auto* model = new PinnedClipModel(favorites_);
    favorites_->setModel(model);
    favorites_->setFlow(QListView::LeftToRight);
    favorites_->setWrapping(false);
    // Lets the view lay out a long row without measuring each card.
    favorites_->setUniformItemSizes(true);
    favorites_->setSelectionMode(QAbstractItemView::NoSelection);
    favorites_->setFocusPolicy(Qt::NoFocus);
    favorites_->setFrameShape(QFrame::NoFrame);
    favorites_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    favorites_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    favorites_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    favorites_->setMouseTracking(true);
    favorites_->viewport()->setAttribute(Qt::WA_Hover);
    favorites_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    favorites_->viewport()->setAutoFillBackground(false);
    // Each card carries 6 of room on every side, so neighbours sit 12 apart.
    favorites_->setFixedHeight(favoriteHeight + 12);
    // The delegate belongs to the widget tree, which is destroyed after this class's own members.
    // The QPointer turns null when the presenter goes, and a card then gets empty actions.
    QPointer<WidgetsBentoPresenter> presenter(presenter_.get());
    favorites_->setItemDelegate(new ClipCardDelegate(
        context_, *cards_, [model](const QModelIndex& index) { return model->clipAt(index); },
        [presenter, guard = &clickGuard_](const Clip& clip) {
            return presenter ? guardedAgainstRepeats(presenter->favoriteActions(clip), *guard) : ClipCardActions{};
        },
        favoriteHeight, false, favorites_));
    ScrollEdgeFade::apply(*favorites_);
    favoriteColumn->addWidget(favorites_);
    addSection(BentoSection::Kind::favorite, 0, favoriteBody_);

    palette_ = new PaletteStrip(context_, *cards_);
    addSection(BentoSection::Kind::palette, 1, palette_);

    typeGrid_ = new TypeGrid;
    addSection(BentoSection::Kind::byType, 2, typeGrid_);

    layout->addStretch(1);
    setWidget(column);
}

// Shows either the hint or the strip, never both. The cast holds because build() gives the strip a
// PinnedClipModel.
void WidgetsBento::showPinned() {
    auto* model = static_cast<PinnedClipModel*>(favorites_->model());
    model->setClips(presenter_->pinned());
    hintBox_->setVisible(presenter_->pinned().empty());
    favorites_->setVisible(!presenter_->pinned().empty());
    refreshSections();
}

// Matches tiles to entries by category. With tiles for A and B and new entries B and C, B's tile
// gets its new figures, C's is made and A's is retired. The new vector follows the presenter's
// order.
void WidgetsBento::showList() {
    // A reload updates the chips and tiles in place: a chip that stays keeps its colour (no
    // grey flash, no second read) and its hover; only tiles that go are dropped. A copy that
    // only changes a count leaves the chips be.
    if (paletteShown_ != presenter_->paletteRevision()) {
        palette_->setClips(presenter_->palette());
        paletteShown_ = presenter_->paletteRevision();
    }

    auto* grid = static_cast<TypeGrid*>(typeGrid_);
    std::vector<TypeTile*> hadTiles = grid->tiles();
    std::vector<TypeTile*> tiles;
    QPointer<WidgetsBentoPresenter> presenter(presenter_.get());
    for (const BentoTypeTile& entry : presenter_->typeTiles()) {
        const auto kept = std::find_if(hadTiles.begin(), hadTiles.end(),
                                       [&](const TypeTile* tile) { return tile->category() == entry.category; });
        if (kept != hadTiles.end()) {
            (*kept)->setShown(entry);
            tiles.push_back(*kept);
            // Taken out of the old list, so what remains after the loop are the tiles whose
            // category has gone.
            hadTiles.erase(kept);
            continue;
        }
        auto* tile = new TypeTile(context_.accessibility, entry, grid);
        // `entry` is good only within this loop, so the click handler captures a copy of the
        // category.
        const SmartCategory category = entry.category;
        connect(tile, &QAbstractButton::clicked, this, [presenter, category] {
            if (presenter) presenter->selectCategory(category);
        });
        tiles.push_back(tile);
    }
    // Retired tiles are deleted from the event loop, by which time setTiles() has replaced the
    // grid's pointers to them.
    for (TypeTile* tile : hadTiles) retire(tile);
    grid->setTiles(tiles);
    refreshSections();
}

void WidgetsBento::retire(QWidget* widget) {
    // Later, not now: the widget may be inside its own click.
    widget->hide();
    widget->deleteLater();
}

// Brings each frame in line with the presenter's sections, matched by kind. A kind the presenter
// does not list is hidden and keeps its old title and count until it returns.
void WidgetsBento::refreshSections() {
    const std::vector<BentoSection> shown = presenter_->sections();
    for (const auto& section : sections_) {
        const auto found = std::find_if(shown.begin(), shown.end(),
                                        [&](const BentoSection& s) { return s.kind == section->kind; });
        section->frame->setVisible(found != shown.end());
        if (found == shown.end()) continue;
        // Drawn again only when its title or symbol changed: a copy stored changes a count.
        const qreal ratio = devicePixelRatioF();
        const QColor color = Theme::secondaryText();
        if (section->drawnTitle != found->title || section->drawnSymbol != found->symbol ||
            section->drawnRatio != ratio || section->drawnColor != color) {
            section->drawnTitle = found->title;
            section->drawnSymbol = found->symbol;
            section->drawnRatio = ratio;
            section->drawnColor = color;
            section->title->setText(QString());
            section->title->setPixmap({});
            // The symbol and the title as one label: the symbol drawn before the text.
            const int size = headerTextSize;
            // As wide as the symbol, a gap of 6 and the text, then multiplied into device pixels:
            // a size of 12 with a text 50 wide gives 68 × 18, or 136 × 36 at ratio 2.
            QPixmap label(QSize(size + 6 + QFontMetrics(section->title->font()).horizontalAdvance(found->title), size + 6) *
                          ratio);
            label.setDevicePixelRatio(ratio);
            label.fill(Qt::transparent);
            {
                // The inner block ends the painter before the pixmap is handed to the label.
                QPainter painter(&label);
                painter.setRenderHint(QPainter::Antialiasing);
                SymbolIcon::paint(painter, QRectF(0, 3, size, size), found->symbol, color);
                painter.setFont(section->title->font());
                painter.setPen(color);
                painter.drawText(QRectF(size + 6, 0, label.width(), size + 6), Qt::AlignLeft | Qt::AlignVCenter, found->title);
            }
            section->title->setPixmap(label);
        }
        // The label shows only a picture, so its title has to be given to assistive technology
        // separately.
        section->title->setAccessibleName(found->title);
        section->badge->setVisible(found->count.has_value());
        if (found->count) section->badge->setCount(*found->count);
    }
}

void WidgetsBento::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Only the first show counts: hiding and showing the dashboard again does not replay the
    // reveal.
    if (presenter_->appeared()) return;
    presenter_->appear();
    reveal();
}

// Starts one animation per section, each a step later than the one above it. Sections built under
// Reduce Motion have no effect and are passed over.
void WidgetsBento::reveal() {
    revealStarted_ = true;
    const Spring& smooth = Motion::smooth();
    const auto duration = smooth.duration(context_.accessibility.reduceMotion());
    for (const auto& section : sections_) {
        RevealEffect* effect = section->reveal;
        if (effect == nullptr) continue;
        // Reduce Motion was switched on after build(): dropping the effect shows the section at
        // once, where it would otherwise stay invisible at progress 0.
        if (duration.count() == 0) {
            section->frame->setGraphicsEffect(nullptr);
            section->reveal = nullptr;
            continue;
        }
        auto* animation = new QVariantAnimation(section->frame);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(static_cast<int>(duration.count()));
        animation->setEasingCurve(smooth.easingCurve());
        // With the effect as context the connection ends when the effect is deleted, so no late
        // value reaches it.
        connect(animation, &QVariantAnimation::valueChanged, effect,
                [effect](const QVariant& value) { effect->setProgress(value.toReal()); });
        // The section sits behind a unique_ptr, so its address holds even if the vector moves its
        // entries.
        Section* raw = section.get();
        connect(animation, &QVariantAnimation::finished, section->frame, [raw] {
            // Settled sections draw directly again.
            raw->frame->setGraphicsEffect(nullptr);
            raw->reveal = nullptr;
        });
        // The animation is the timer's context and the frame its parent, so a frame destroyed
        // during the wait takes both along.
        QTimer::singleShot(section->index * revealStepMs, animation,
                           [animation] { animation->start(QAbstractAnimation::DeleteWhenStopped); });
    }
}

std::vector<BentoSection> WidgetsBento::shownSections() const {
    std::vector<BentoSection> shown;
    const std::vector<BentoSection> all = presenter_->sections();
    for (const auto& section : sections_) {
        // isHidden() reports only a section's own state; isVisible() would also be false while the
        // dashboard itself is not on screen.
        if (section->frame->isHidden()) continue;
        for (const BentoSection& s : all) {
            if (s.kind == section->kind) shown.push_back(s);
        }
    }
    return shown;
}

// Empty when the section's badge is hidden, though the badge itself still holds its last number.
QString WidgetsBento::badgeText(BentoSection::Kind kind) const {
    for (const auto& section : sections_) {
        if (section->kind == kind && !section->badge->isHidden()) return section->badge->text();
    }
    return {};
}

bool WidgetsBento::showsHint() const { return !hintBox_->isHidden(); }

QString WidgetsBento::hintText() const { return hint_->text(); }


// The cast holds because build() stores a TypeGrid there.
std::vector<TypeTile*> WidgetsBento::tiles() const { return static_cast<TypeGrid*>(typeGrid_)->tiles(); }

// A section still waiting for its step keeps its effect, so this stays false until the last
// animation has finished.
bool WidgetsBento::revealed() const {
    return std::all_of(sections_.begin(), sections_.end(), [](const auto& s) { return s->reveal == nullptr; });
}

// Whether favourites, palette colours and card previews have all been answered. While locked, the
// card previews are not waited for. A failed load counts as an answer, since waiting on it would
// never end.
bool WidgetsBento::settled() const {
    if (!presenter_->favoritesLoaded()) return false;
    if (!palette_->settled()) return false;
    if (!context_.controller.isUnlocked()) return true;
    for (const Clip& clip : presenter_->pinned()) {
        const CardPreviewStore::State& state = cards_->state(clip);
        const auto group = ClipViewText::groupOf(clip.kind);
        // A picture marked as containing a secret is not waited for; a colour clip has no such
        // exception.
        if (group == ClipViewText::KindGroup::picture && !state.image && !state.failed && !clip.containedSecret) return false;
        if (group == ClipViewText::KindGroup::color && !state.color && !state.failed) return false;
    }
    return true;
}

}  // namespace tovra
