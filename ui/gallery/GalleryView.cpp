/*
 * Builds the gallery card, a header with the search field, a row of pills, one page out of four
 * and the paste-stack tray, and keeps it in step with a GalleryState. Input runs one way: signals
 * and filtered key presses call the state, and its changed signal brings everything back through
 * sync(), which writes the state into the widgets. sync() compares a small key first, so the
 * list-dependent parts are redone only when the list or the choice differs. Two animations run
 * beside this, one for the card's entry and one for the tray, and the tray's also decides when the
 * view grows and shrinks.
 */
#include "ui/gallery/GalleryView.h"

#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "controller/ShortcutBindings.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/KeptPictureEffect.h"
#include "ui/chrome/LockedView.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/gallery/GalleryPills.h"
#include "ui/gallery/GalleryPillsRow.h"
#include "ui/gallery/GalleryStackTray.h"
#include "ui/gallery/GalleryStrip.h"
#include "ui/gallery/GalleryWidgets.h"
#include "ui/gallery/WidgetsBento.h"

namespace tovra {

// The factory keeps a reference to `clipViews` and uses it each time a page is built, so the
// context has to outlive the factory and the pages it makes. The new page belongs to `parent`.
GalleryWidgetsPageFactory widgetsBentoPage(ClipViewContext& clipViews) {
    return [&clipViews](const GalleryWidgetsInputs& inputs, QWidget* parent) -> QWidget* {
        return new WidgetsBento(clipViews,
                                WidgetsBentoPresenter::Inputs{inputs.allClips, inputs.collections, inputs.onSelectCategory,
                                                              inputs.onClose, {}},
                                parent);
    };
}

namespace {

// A plain widget one pixel high, filled from its palette's Window colour, so it needs no paint
// code. Its width comes from whoever places it: the column's layout, or GalleryTrayBox::place()
// for the tray's line.
QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, GalleryPaint::white(0.2 * GalleryLayout::dividerOpacity));
    line->setPalette(palette);
    return line;
}

// The search field's capsule: a faint fill, its outline accent-coloured while the field has
// the keyboard.
class SearchCapsule final : public QWidget {
public:
    explicit SearchCapsule(QWidget* parent) : QWidget(parent) {}
    // Called from each sync() and each focus change, so it repaints only when the value differs.
    void setFocused(bool focused) {
        if (focused_ == focused) return;
        focused_ = focused;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor outline = GalleryPaint::white(0.08);
        if (focused_) {
            outline = Theme::accent();
            outline.setAlphaF(0.55f);
        }
        GalleryPaint::capsule(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), GalleryPaint::white(0.06), outline);
    }

private:
    bool focused_ = false;
};

// The clear-search button: the filled cross in the tertiary colour.
class ClearButton final : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(16, 16);
        // Taking no focus leaves the keyboard in the search field when the cross is clicked, so
        // typing can go straight on.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Clear search"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter, QRectF(1, 1, 14, 14), GalleryHeaderText::clearSymbol, Theme::tertiaryText());
    }
};

// The widgets dashboard's place while no dashboard is plugged in: an empty frame.
class WidgetsSlotFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixels put the one pixel wide pen on whole pixels: a left edge at 18.5 covers
        // 18 to 19, where an edge at 18 would be smeared over two columns by the antialiasing.
        const QRectF frame = QRectF(rect()).adjusted(18.5, 16.5, -18.5, -16.5);
        painter.setPen(QPen(GalleryPaint::white(0.08), 1));
        painter.setBrush(GalleryPaint::white(0.03));
        painter.drawRoundedRect(frame, 14, 14);
        SymbolIcon::paint(painter, QRectF(frame.center().x() - 14, frame.center().y() - 14, 28, 28),
                          GalleryHeaderText::widgetsSymbol, GalleryPaint::white(0.18));
    }
};

// Keeps the four modifiers a shortcut can be made of and drops the rest, such as the keypad flag.
// Ctrl with 1 on the keypad thus compares equal to Ctrl with 1 in the number row.
Qt::KeyboardModifiers relevantModifiers(Qt::KeyboardModifiers modifiers) {
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

}  // namespace

// The paste-stack tray with its divider above it, entering from the card's bottom edge: the
// box keeps the tray's whole room (the gallery grew by it) and the tray rises into it from
// below, fading with it, so the strip above never changes its height.
class GalleryTrayBox final : public QWidget {
public:
    // Takes over both widgets as children. They are in no layout, because the tray has to be drawn
    // below its place while it enters; place() sets their geometry by hand.
    GalleryTrayBox(QWidget* divider, QWidget* tray, QWidget* parent) : QWidget(parent), divider_(divider), tray_(tray) {
        divider_->setParent(this);
        tray_->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // One pixel for the divider plus the tray's size hint. It is asked afresh each time, since the
    // hint can change with the tray's contents.
    int fullHeight() const { return 1 + tray_->sizeHint().height(); }
    qreal progress() const { return progress_; }
    // Shows the tray at `progress`, from 0 (away) to 1 (in place). The pose's drop is a share of
    // the full height: with a tray hint of 60 the box is 61 high, and a drop of 0.5 gives 30.5,
    // rounded to 31, so the divider lies at 31 and the tray at 32. What reaches past the box's
    // bottom is clipped by the box. A negative drop counts as none.
    void setProgress(qreal progress) {
        progress_ = progress;
        const GalleryTrayPose pose = galleryTrayPose(progress);
        setFixedHeight(fullHeight());
        drop_ = std::max(0, qRound(fullHeight() * pose.drop));
        if (pose.opacity >= 1) {
            // Removing the effect deletes it, which also empties the QPointer `fade_`; the next
            // fade therefore makes a new one and does not touch the old.
            if (fade_) setGraphicsEffect(nullptr);  // at rest drawn directly
        } else {
            if (!fade_) {
                fade_ = new QGraphicsOpacityEffect(this);
                setGraphicsEffect(fade_);
            }
            fade_->setOpacity(pose.opacity);
        }
        place();
    }
    // Needed after a change of the drop and after a resize, as no layout keeps the two children as
    // wide as the box.
    void place() {
        divider_->setGeometry(0, drop_, width(), 1);
        tray_->setGeometry(0, drop_ + 1, width(), tray_->sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }

private:
    QWidget* divider_;
    QWidget* tray_;
    QPointer<QGraphicsOpacityEffect> fade_;
    qreal progress_ = 0;
    int drop_ = 0;  // how far below its place the tray is drawn
};

// Draws the card in its entry pose while it appears: scaled about its top centre, faded and
// moved up. The card is drawn once into a picture and that picture is laid down, so its
// overlapping children fade as one. Only while the entry runs; at rest it is removed.
class GalleryEntryEffect final : public KeptPictureEffect {
public:
    using KeptPictureEffect::KeptPictureEffect;
    // An equal pose is dropped, so animation steps that change nothing cost no repaint of the
    // whole card.
    void setPose(const GalleryEntryPose& pose) {
        if (pose == pose_) return;
        pose_ = pose;
        update();
    }

protected:
    // Read the transform from the bottom up: the anchor goes to the origin, the picture is scaled
    // there, then it is put back with the pose's vertical offset. With bounds 800 wide starting at
    // 0 the anchor is at x 400, so at a scale of 0.9 the left edge lands at 400 - 360 = 40 and the
    // right edge at 760, while the top edge moves only by the offset. At zero opacity it returns
    // before the picture is made.
    void draw(QPainter* painter) override {
        if (pose_.opacity <= 0) return;
        const QImage& picture = sourcePicture(*painter);
        const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
        const QPointF anchor(bounds.center().x(), bounds.top());
        painter->save();
        // Multiplied, not set, so an opacity already on the painter still counts.
        painter->setOpacity(painter->opacity() * pose_.opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(anchor.x(), anchor.y() + pose_.offsetY);
        painter->scale(pose_.scale, pose_.scale);
        painter->translate(-anchor);
        painter->drawImage(QPointF(0, 0), picture);
        painter->restore();
    }

private:
    // Starts in the waiting pose, so the card stays in it from the first paint until the entry's
    // first value arrives.
    GalleryEntryPose pose_ = galleryEntryPose(false, false);
};


// The order matters: buildHeader() creates the search field and buttons that are connected further
// down, the key hints need `empty_`, and the closing sync() needs every widget and the tray's box.
GalleryView::GalleryView(GalleryServices services, QSize size, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), onClose_(std::move(onClose)) {
    state_ = services_.loads ? new GalleryState(services_.controller, services_.toasts, *services_.loads, this)
                             : new GalleryState(services_.controller, services_.toasts, this);
    state_->setPasteCheck(services_.pasteCheck);
    setFixedSize(size);
    // The height without the tray. growForTray() adds the tray's room to this and not to the
    // current height, so repeated changes cannot add up.
    baseHeight_ = size.height();
    setAttribute(Qt::WA_TranslucentBackground);
    ClipViewContext& clipViews = services_.clipViews;

    surface_ = new FrostedSurface(clipViews.accessibility, clipViews.windowSystem, this);
    surface_->setCornerRadius(GalleryLayout::cornerRadius);
    surface_->setGeometry(rect());
    auto* column = new QVBoxLayout(surface_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    pills_ = new GalleryPillsRow(clipViews.accessibility, surface_);
    auto* pillsBox = new QVBoxLayout;
    pillsBox->setContentsMargins(0, 0, 0, GalleryLayout::pillsBottom);
    pillsBox->addWidget(pills_);
    column->addLayout(pillsBox);
    column->addWidget(divider(surface_));

    content_ = new QStackedWidget(surface_);
    strip_ = new GalleryStrip(clipViews, [this](const Clip& clip) { return cardActions(clip); }, content_);
    empty_ = new GalleryEmptyState(content_);
    widgetsSlot_ = new WidgetsSlotFrame(content_);
    auto* slotLayout = new QVBoxLayout(widgetsSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    // While the vault is locked: the popover's words and its Unlock, not "copy something".
    locked_ = new LockedView(&clipViews.accessibility,
                             LockedView::Look{.markSize = GalleryLayout::emptyMarkSize, .titlePixels = 14, .spacing = 8,
                                              .margins = {18, 6, 18, 10}, .buttonWidth = 200},
                             content_);
    locked_->follow(services_.controller);
    content_->addWidget(strip_);
    content_->addWidget(empty_);
    content_->addWidget(widgetsSlot_);
    content_->addWidget(locked_);
    syncKeyHints();
    connect(&clipViews.settings, &Settings::changed, this, [this](const QString& key) {
        if (ShortcutBindings::isBindingKey(key)) syncKeyHints();
    });
    column->addWidget(content_, 1);

    tray_ = new GalleryStackTray(clipViews.appIcons, clipViews.accessibility, surface_);
    trayBox_ = new GalleryTrayBox(divider(surface_), tray_, surface_);
    column->addWidget(trayBox_);
    // Hidden, the box takes no room in the column; showTray() shows it.
    trayBox_->setVisible(false);
    trayMotion_ = new QVariantAnimation(this);
    connect(trayMotion_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { trayBox_->setProgress(value.toReal()); });
    // Runs only when the motion reaches its end, not when showTray() stops it halfway to turn it
    // round. The box is hidden before the room is given back, so the strip is not squeezed while
    // the tray is still there.
    connect(trayMotion_, &QVariantAnimation::finished, this, [this] {
        trayBox_->setProgress(trayShown_ ? 1 : 0);
        trayBox_->setVisible(trayShown_);
        if (!trayShown_) growForTray(false);
    });

    entry_ = new QVariantAnimation(this);
    // With Reduce Motion no effect is installed, and a missing effect is read everywhere below as
    // a card at rest.
    if (!clipViews.accessibility.reduceMotion()) {
        // Until it appears the card waits in its entry pose.
        entryEffect_ = new GalleryEntryEffect(*surface_);
        surface_->setGraphicsEffect(entryEffect_);
    }
    connect(entry_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (entryEffect_) entryEffect_->setPose(galleryEntryPose(value.toReal()));
    });
    connect(entry_, &QVariantAnimation::finished, this, &GalleryView::endEntryEffect);

    connect(state_, &GalleryState::changed, this, &GalleryView::sync);
    connect(state_, &GalleryState::closeRequested, this, [this] {
        if (onClose_) onClose_();
    });
    connect(search_, &QLineEdit::textChanged, state_, [this](const QString& text) { state_->setSearch(text); });
    connect(static_cast<QAbstractButton*>(clear_), &QAbstractButton::clicked, state_,
            [this] { state_->setSearch(QString()); });
    connect(favorites_, &QAbstractButton::clicked, state_, [this] { state_->setFavoritesOnly(!state_->favoritesOnly()); });
    connect(capture_, &QAbstractButton::clicked, this, [this] { services_.controller.captureScreenshot(); });
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (onClose_) onClose_();
    });
    connect(pills_, &GalleryPillsRow::chosen, state_, [this](const GallerySelection& s) { state_->select(s); });
    connect(pills_, &GalleryPillsRow::collectionDeleteRequested, state_, [this](qint64 id) { state_->deleteCollection(id); });
    connect(pills_, &GalleryPillsRow::clipsDropped, state_,
            [this](std::vector<qint64> ids, qint64 collection) { state_->fileClips(std::move(ids), collection); });
    connect(pills_, &GalleryPillsRow::newCollectionRequested, state_, [this] { state_->beginAddingCollection(); });
    connect(pills_, &GalleryPillsRow::nameEdited, state_, [this](const QString& name) { state_->setNewCollectionName(name); });
    connect(pills_, &GalleryPillsRow::nameCommitted, state_, [this] {
        // The name is taken from the field once more before the commit, so what is stored is the
        // text on screen at that moment.
        state_->setNewCollectionName(pills_->nameField().text());
        state_->commitCollection();
    });
    // The chips flow left after a removal: a double click's second click would take the next.
    connect(tray_, &GalleryStackTray::removeRequested, state_, [this](qint64 id) {
        if (clickGuard_.admit()) state_->removeFromStack(id);
    });
    connect(tray_, &GalleryStackTray::clearRequested, state_, [this] { state_->clearStack(); });
    connect(tray_, &GalleryStackTray::pasteAllRequested, state_, [this] { state_->pasteAll(); });

    // The view watches itself and the three widgets that may get keys first, so eventFilter() sees
    // a shortcut before the search or name field can take it as text.
    for (QWidget* target : {static_cast<QWidget*>(this), static_cast<QWidget*>(search_),
                            static_cast<QWidget*>(&pills_->nameField()), static_cast<QWidget*>(strip_)}) {
        target->installEventFilter(this);
    }
    // `synced_` is still empty, so this first pass fills in everything. The view is not visible
    // yet, so a tray that is due is put in without motion, and the view can leave the constructor
    // taller than `size`.
    sync();
}

GalleryView::~GalleryView() = default;

QWidget& GalleryView::trayBox() { return *trayBox_; }

// Fills in the members for the search field, its capsule and the buttons, and returns the row
// without connecting anything; the constructor does that afterwards.
QWidget* GalleryView::buildHeader() {
    auto* header = new QWidget(surface_);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(GalleryLayout::headerLeft, GalleryLayout::headerTop, GalleryLayout::headerRight,
                            GalleryLayout::headerBottom);
    row->setSpacing(GalleryLayout::headerSpacing);

    auto* capsule = new SearchCapsule(header);
    searchCapsule_ = capsule;
    auto* inside = new QHBoxLayout(capsule);
    inside->setContentsMargins(12, 8, 12, 8);
    inside->setSpacing(9);
    auto* glass = new QLabel(capsule);
    glass->setPixmap(SymbolIcon::pixmap(GalleryHeaderText::searchSymbol, 14, Theme::secondaryText(), devicePixelRatioF()));
    glass->setFixedSize(14, 14);
    search_ = new QLineEdit(capsule);
    search_->setPlaceholderText(GalleryHeaderText::searchPlaceholder);
    search_->setFrame(false);
    search_->setFont(GalleryPaint::font(15));
    // A plain field is as tall as its line: the capsule's padding makes the rest, and the
    // header leaves the strip room for a whole card even with the stack's tray in.
    search_->setFixedHeight(QFontMetrics(search_->font()).height());
    search_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = search_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::primaryText());
    palette.setColor(QPalette::PlaceholderText, Theme::tertiaryText());
    QColor selection = Theme::accent();
    selection.setAlpha(90);
    palette.setColor(QPalette::Highlight, selection);
    search_->setPalette(palette);
    clear_ = new ClearButton(capsule);
    inside->addWidget(glass);
    inside->addWidget(search_, 1);
    inside->addWidget(clear_);
    capsule->setMaximumWidth(searchMaxWidth);
    capsule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    favorites_ = new GalleryCircleButton(GalleryHeaderText::favoritesSymbol,
                                         GalleryHeaderText::favoritesHelp, 14, header);
    favorites_->setCheckable(true);
    capture_ = new GalleryCircleButton(GalleryHeaderText::captureSymbol,
                                       GalleryHeaderText::captureHelp, 14, header);
    close_ = new GalleryCircleButton(GalleryHeaderText::closeSymbol, GalleryHeaderText::closeHelp,
                                     14, header);
    row->addWidget(capsule, 1);
    // The capsule takes the spare width up to its maximum; what is left over goes here and holds
    // the buttons at the right end.
    row->addStretch(0);
    row->addWidget(favorites_);
    row->addWidget(capture_);
    row->addWidget(close_);
    return header;
}

// Each action holds its own copy of the clip, so it still works after the list has changed under
// an open menu. The state is held by a QPointer and checked on each call, while the controller is
// held by reference and must outlive the actions. The collections are those at the time of the
// call. Repeats are judged by the same `clickGuard_` that the tray's remove button asks.
ClipCardActions GalleryView::cardActions(const Clip& clip) {
    ClipboardController& controller = services_.controller;
    QPointer<GalleryState> state(state_);
    return guardedAgainstRepeats(ClipCardActions{
        .onPaste = [state, clip] { if (state) state->paste(clip); },
        .onCopy = [&controller, clip] { controller.copyToClipboard(clip); },
        .onTogglePin = [&controller, clip] { controller.togglePin(clip); },
        .onDelete = [&controller, clip] { controller.deleteClip(clip); },
        .onAssign = [state, clip](std::optional<std::int64_t> id) { if (state) state->assign(clip, id); },
        .collections = state_->collections(),
        .onStack = [state, clip] { if (state) state->addToStack(clip); },
    }, clickGuard_);
}

void GalleryView::disappear() {
    state_->disappear();
    if (auto* bento = qobject_cast<WidgetsBento*>(widgetsPage_.data())) bento->disappear();
}

// Plays the entry once for each view: disappear() leaves `appeared_` set, so hiding and showing
// the same view again does not replay it.
void GalleryView::appear() {
    if (appeared_) return;
    appeared_ = true;
    state_->appear();
    strip_->startEntry();
    entry_->stop();
    if (services_.clipViews.accessibility.reduceMotion()) {
        // The preference may have been switched on since the constructor installed the effect;
        // left in place, the effect would hold the card in its waiting pose.
        endEntryEffect();
        return;
    }
    entry_->setStartValue(0.0);
    entry_->setEndValue(1.0);
    Motion::smooth().apply(*entry_, services_.clipViews.accessibility);
    entry_->start();
}

void GalleryView::endEntryEffect() {
    // At rest the card is drawn directly again.
    if (entryEffect_) surface_->setGraphicsEffect(nullptr);
}

// Three cases: no effect means at rest, an effect without a running animation means still waiting
// to appear, and otherwise the pose follows the animation's current value.
GalleryEntryPose GalleryView::entryPose() const {
    if (!entryEffect_) return galleryEntryPose(true, false);
    if (entry_->state() != QAbstractAnimation::Running) return galleryEntryPose(false, false);
    return galleryEntryPose(entry_->currentValue().toReal());
}

// Starts, turns round or skips the tray's motion. Room is added before the tray comes in and taken
// back after it has gone. If the tray is wanted again while it leaves, the room is still there and
// growForTray(true) does nothing.
void GalleryView::showTray(bool shown) {
    GalleryTrayBox* box = trayBox_;
    if (trayShown_ == shown) {
        // A motion under way is left alone, since setting 1 here would make the tray jump to its
        // end.
        if (shown && trayMotion_->state() != QAbstractAnimation::Running) box->setProgress(1);  // the tray's height may change
        return;
    }
    trayShown_ = shown;
    trayMotion_->stop();
    // The gallery is taller by the tray's room while the tray is in (it leaves once the tray
    // has gone), so the strip keeps the room its whole cards need.
    if (shown) growForTray(true);
    // A hidden view has nobody to animate for, so the end state is set at once, including the
    // steps the finished handler would otherwise do.
    if (services_.clipViews.accessibility.reduceMotion() || !isVisible()) {
        box->setProgress(shown ? 1 : 0);
        box->setVisible(shown);
        if (!shown) growForTray(false);
        return;
    }
    // From wherever it is now: a tray taken away while it enters goes back down from there.
    const qreal from = box->isVisible() ? box->progress() : 0;
    // Set before the box is shown, so its first frame already has the right height, drop and fade.
    box->setProgress(from);
    box->setVisible(true);
    trayMotion_->setStartValue(from);
    trayMotion_->setEndValue(shown ? 1.0 : 0.0);
    Motion::quick().apply(*trayMotion_, services_.clipViews.accessibility);
    trayMotion_->start();
}

// With a base height of 400 and a tray hint of 60 the view becomes 461 high, and 400 again without
// the tray. The signal goes out only for a real change and after the new height is set, so a
// listener that reads height() gets the same number.
void GalleryView::growForTray(bool grown) {
    const int wanted = baseHeight_ + (grown ? trayBox_->fullHeight() : 0);
    if (height() == wanted) return;
    setFixedHeight(wanted);
    emit heightChanged(wanted);
}

qreal GalleryView::trayProgress() const {
    // A hidden box counts as 0, whatever progress it was last given.
    return trayBox_->isVisible() ? trayBox_->progress() : 0;
}

// Wider than the card's own entry: it also covers the tray, its chips and the pills. The strip's
// part is its repaint timer, which runs for cards that join, leave or glide as well.
bool GalleryView::entryRunning() const {
    return entry_->state() == QAbstractAnimation::Running || strip_->entryRunning() ||
           trayMotion_->state() == QAbstractAnimation::Running || tray_->changeRunning() || pills_->sliding() ||
           pills_->countsRolling();
}

QWidget* GalleryView::currentContent() const { return content_->currentWidget(); }

void GalleryView::sync() {
    // Setting the text only when it differs ends the circle of typing, state and sync(), and keeps
    // the cursor where it is, as setText() would move it to the end.
    if (search_->text() != state_->search()) search_->setText(state_->search());
    clear_->setVisible(!state_->search().isEmpty());
    favorites_->setChecked(state_->favoritesOnly());
    // What derives from the loaded list is redrawn only when the list or the choice changed
    // (focus and typing also come through here, and the list holds up to 5,000 clips).
    const GalleryState::Content content = state_->content();
    // Locked is part of the key, so locking or unlocking redraws the page even if the revision and
    // the choice stay the same.
    const SyncedKey key{state_->revision(), state_->selection(), state_->favoritesOnly(),
                        content == GalleryState::Content::locked};
    if (!synced_ || !(*synced_ == key)) {
        // Only clips stored since the last sync, the choice as it was: the strip takes just those.
        const bool sameChoice = synced_ && synced_->selection == key.selection &&
                                synced_->favoritesOnly == key.favoritesOnly && synced_->locked == key.locked;
        // Asked with the old revision, so it has to come before `synced_` is overwritten. Null
        // means the change cannot be told as insertions, and the whole list is then handed over.
        const ListedInsertion* inserted = sameChoice ? state_->insertedSince(synced_->revision) : nullptr;
        synced_ = key;
        pills_->setPills(galleryPills(state_->allClips().size(), state_->categoryCounts(), state_->collections(),
                                      state_->selection()));
        syncContent(content, inserted);
    }
    pills_->setAdding(state_->addingCollection(), state_->newCollectionName());
    empty_->setTitle(state_->emptyTitle());
    // The stack goes in before showTray(), which measures the tray by its size hint.
    tray_->setStack(state_->stack());
    showTray(state_->showsStackTray());
    syncFocus();
}

void GalleryView::syncKeyHints() {
    const Settings& settings = services_.clipViews.settings;
    empty_->setHints(galleryKeyHints(ShortcutBindings::keysText(settings, ShortcutName::quickPaste),
                                     ShortcutBindings::keysText(settings, ShortcutName::toggleShelf)));
}

// Chooses the page, drops a dashboard that is no longer shown, then updates the strip whichever
// page is in front. `inserted` helps only while the strip shows all that is loaded: its row
// numbers belong to that list, so a filtered strip gets its full list of shown clips.
void GalleryView::syncContent(GalleryState::Content content, const ListedInsertion* inserted) {
    switch (content) {
    case GalleryState::Content::locked:
        content_->setCurrentWidget(locked_);
        break;
    case GalleryState::Content::widgets:
        syncWidgetsPage(inserted);
        content_->setCurrentWidget(widgetsSlot_);
        break;
    case GalleryState::Content::empty:
        content_->setCurrentWidget(empty_);
        break;
    case GalleryState::Content::strip:
        content_->setCurrentWidget(strip_);
        break;
    }
    // deleteLater() is used because a category chosen inside the dashboard goes to the state and
    // can lead back here while the dashboard's own click is still being handled.
    if (content != GalleryState::Content::widgets && widgetsPage_) {
        // The dashboard starts afresh each time the Widgets pill is chosen again.
        widgetsPage_->deleteLater();
        widgetsPage_ = nullptr;
        widgetsPageKey_.clear();
    }
    // The strip follows the filter even while hidden, so switching back shows it at once. All
    // that is loaded is handed over as it stands: a filtered copy of 5,000 clips for every copy
    // stored cost more than the copy. Clips only stored since go in by their rows: comparing
    // every card with its clip did too.
    if (!state_->showsAllLoaded()) strip_->setClips(state_->shown());
    else if (inserted) strip_->insertClips(state_->allClips(), *inserted);
    else strip_->setClips(state_->allClips());
}

// Tries the cheapest way first: adding the stored clips, then nothing if the key is unchanged,
// then giving a WidgetsBento the new list, and last building a page. A page of another type from
// the factory is replaced at each change.
void GalleryView::syncWidgetsPage(const ListedInsertion* inserted) {
    // Without a factory the slot stays empty and shows only its painted frame.
    if (!services_.widgetsPage) return;
    auto* bento = qobject_cast<WidgetsBento*>(widgetsPage_.data());
    if (bento && inserted) {
        // Clips only stored: the dashboard sums up just those. Its key is left to be made
        // again by the next reload (only a reload reads the whole list).
        bento->insertClips(state_->allClips(), *inserted);
        bento->setCollections(state_->collections());
        widgetsPageKey_.clear();
        return;
    }
    // Rebuilt when what it shows reloaded: the loaded clips and the collections.
    std::vector<qint64> key;
    key.reserve(2 * (state_->allClips().size() + state_->collections().size()) + 1);
    // Clip 7 with pinned 1, clip 9 with pinned 0 and collection 3 holding 2 clips give {7, 1, 9,
    // 0, -1, 3, 2}: two numbers for each entry and one divider, the 2 * (2 + 1) + 1 = 7 reserved
    // above.
    for (const Clip& clip : state_->allClips()) key.push_back(clip.id), key.push_back(clip.pinned);
    // Keeps a clip's pair from being read as a collection's. It also means that no key is empty,
    // so a cleared `widgetsPageKey_` matches nothing and the next reload goes through.
    key.push_back(-1);
    for (const Collection& c : state_->collections()) key.push_back(c.id), key.push_back(c.count);
    if (widgetsPage_ && key == widgetsPageKey_) return;
    if (bento) {
        // The dashboard takes the new list in place, so a pin inside it does not replay its reveal.
        bento->setAllClips(state_->allClips());
        bento->setCollections(state_->collections());
        widgetsPageKey_ = std::move(key);
        return;
    }
    if (widgetsPage_) widgetsPage_->deleteLater();
    QPointer<GalleryState> state(state_);
    GalleryWidgetsInputs inputs{
        .controller = services_.controller,
        .allClips = std::vector<Clip>(state_->allClips().begin(), state_->allClips().end()),
        .collections = state_->collections(),
        .onSelectCategory = [state](SmartCategory category) {
            // The page may live on for a while after its deletion is asked for, so the state is
            // checked before use.
            if (state) state->select(GallerySelection::category(category));
        },
        .onClose = onClose_,
    };
    widgetsPage_ = services_.widgetsPage(inputs, widgetsSlot_);
    widgetsPageKey_ = std::move(key);
    // The factory may return null; the next call then finds no page and asks it again, even with
    // the same key.
    if (widgetsPage_) widgetsSlot_->layout()->addWidget(widgetsPage_);
}

// Moves the keyboard to where the state wants it, the visible name field before the search field,
// and leaves it alone when the state wants neither. setFocus() comes back through eventFilter(),
// which reports it to the state; the hasFocus() checks keep that from going round.
void GalleryView::syncFocus() {
    if (state_->collectionFieldFocused() && pills_->nameField().isVisible()) {
        if (!pills_->nameField().hasFocus()) pills_->nameField().setFocus(Qt::OtherFocusReason);
    } else if (state_->searchFocused() && !search_->hasFocus()) {
        search_->setFocus(Qt::OtherFocusReason);
    }
    static_cast<SearchCapsule*>(searchCapsule_)->setFocused(search_->hasFocus());
}

// Focus events are only noted and passed on. Qt has already moved the focus when they arrive, so
// hasFocus() gives the new answer here and the capsule's outline can follow it.
bool GalleryView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == search_) state_->setSearchFocused(true);
        if (watched == &pills_->nameField()) state_->setCollectionFieldFocused(true);
        static_cast<SearchCapsule*>(searchCapsule_)->setFocused(search_->hasFocus());
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == search_) state_->setSearchFocused(false);
        if (watched == &pills_->nameField()) state_->setCollectionFieldFocused(false);
        static_cast<SearchCapsule*>(searchCapsule_)->setFocused(search_->hasFocus());
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto chord = QKeyCombination(relevantModifiers(key->modifiers()), Qt::Key(key->key()));
        // Returning true keeps a handled key from the field, so a shortcut does not also type or
        // move the cursor. Keys the state declines go on as usual.
        if (state_->handleKey(chord)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GalleryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    appear();
}

void GalleryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The surface is in no layout of this view, so it has to be fitted by hand, above all when
    // growForTray() changes the height.
    surface_->setGeometry(rect());
}

}  // namespace tovra
