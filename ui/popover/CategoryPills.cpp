/*
 * Shows a sideways-scrolling row of filter pills with a white highlight that slides to the
 * selected one. setPills() takes the whole list, rebuilds the buttons only when the ids change,
 * then passes on the selection and moves the highlight. A click merely emits chosen(); the
 * selection changes when setPills() is called with new flags. The highlight is painted on the
 * strip behind the buttons, so a selected pill draws no capsule of its own.
 */
#include "ui/popover/CategoryPills.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include "ui/chrome/Motion.h"
#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/SidewaysWheel.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/PopoverStyle.h"

namespace tovra {

namespace {
QFont pillFont() { return PopoverStyle::font(12, QFont::Medium); }
constexpr int kPadX = 11;
constexpr int kPadY = 5;
}  // namespace

PillButton::PillButton(const AccessibilityPreferences& preferences, MenuPresenter::Pill pill, QWidget* parent)
    : QAbstractButton(parent), pill_(std::move(pill)) {
    setText(pill_.title);
    setFocusPolicy(Qt::NoFocus);
    setFont(pillFont());
    PressableButtonStyle::attach(*this, preferences);
    // Relies on pill_ being set already, because the size is measured from its title.
    setFixedSize(sizeHint());
}

void PillButton::setOn(bool on) {
    if (pill_.on == on) return;
    pill_.on = on;
    update();
}

QSize PillButton::sizeHint() const {
    const QFontMetrics metrics(pillFont());
    // A title 40 pixels wide in a font 15 high gives a pill of 40 + 22 = 62 by 15 + 10 = 25.
    return {metrics.horizontalAdvance(pill_.title) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!pill_.on) {
        // Inset by half a pixel so that the one-pixel outline falls inside the widget: a pill 25
        // high gets a capsule 24 high with radius 12.
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.fillPath(path, QColor(255, 255, 255, 15));
        painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
        painter.drawPath(path);
    }
    painter.setFont(pillFont());
    painter.setPen(pill_.on ? QColor(Qt::black) : Theme::primaryText());
    painter.drawText(rect(), Qt::AlignCenter, pill_.title);
}

CategoryPills::CategoryPills(const AccessibilityPreferences& preferences, int hInset, QWidget* parent)
    : QScrollArea(parent), preferences_(preferences) {
    // Choosing a filter leaves the keyboard with the search field.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    strip_ = new QWidget;
    strip_->setAutoFillBackground(false);
    strip_->installEventFilter(this);
    auto* layout = new QHBoxLayout(strip_);
    layout->setContentsMargins(hInset, 0, hInset, 10);
    layout->setSpacing(7);
    // Makes the strip always as large as its pills need, even when that is wider than the visible
    // area; the excess is what scrolls.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(strip_);
    strip_->setAutoFillBackground(false);  // setWidget turned it on; the popover shows through
    // Pill height plus the strip's bottom margin of 10, so nothing is left to scroll vertically.
    setFixedHeight(QFontMetrics(pillFont()).height() + 2 * kPadY + 10);
    // No scroll bar and no focus: the wheel is how a mouse reaches the pills beyond the edge.
    SidewaysWheel::apply(*this);
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        highlight_ = value.toRectF();
        strip_->update();
    });
}

PillButton* CategoryPills::button(const QString& id) const {
    for (PillButton* b : buttons_) {
        if (b->pill().id == id) return b;
    }
    return nullptr;
}

void CategoryPills::setPills(const std::vector<MenuPresenter::Pill>& pills) {
    bool sameSet = pills.size() == pills_.size();
    // Ids are compared in order, and the size check before it keeps the index in range. A kept
    // button receives just the on flag, so the same id must stand for the same title and category.
    for (std::size_t i = 0; sameSet && i < pills.size(); ++i) sameSet = pills[i].id == pills_[i].id;
    const bool hadHighlight = !highlight_.isNull();
    pills_ = pills;
    if (!sameSet) {
        // Deletion is deferred because the rebuild may come from a handler of chosen(), while the
        // clicked button is still emitting. Hiding the buttons removes them from view at once.
        for (PillButton* b : buttons_) {
            b->hide();
            b->deleteLater();
        }
        buttons_.clear();
        auto* layout = static_cast<QHBoxLayout*>(strip_->layout());
        while (layout->count() > 0) delete layout->takeAt(0);
        for (const auto& pill : pills_) {
            auto* b = new PillButton(preferences_, pill, strip_);
            layout->addWidget(b);
            b->show();
            connect(b, &QAbstractButton::clicked, this, [this, b] { emit chosen(b->pill().category); });
            buttons_.push_back(b);
        }
        // Places the new buttons now; moveHighlight() below reads their geometry and would
        // otherwise find positions not yet laid out.
        layout->activate();
        strip_->adjustSize();
    }
    for (std::size_t i = 0; i < pills_.size(); ++i) buttons_[i]->setOn(pills_[i].on);
    moveHighlight(sameSet && hadHighlight);
}

// Returns the selected pill's rectangle in the strip's coordinates, the first if several are on,
// or a null rectangle if none is.
QRectF CategoryPills::highlightTarget() const {
    for (PillButton* b : buttons_) {
        if (b->pill().on) return QRectF(b->geometry());
    }
    return {};
}

// Stopping leaves highlight_ where the slide had got to, so choosing another pill midway continues
// from there. It jumps instead when the buttons were just rebuilt, when there is no start or no
// target, or when the applied motion has a duration of zero.
void CategoryPills::moveHighlight(bool animated) {
    const QRectF target = highlightTarget();
    slide_.stop();
    Motion::snappy().apply(slide_, preferences_);
    if (!animated || target.isNull() || highlight_.isNull() || slide_.duration() == 0) {
        highlight_ = target;
        strip_->update();
        return;
    }
    slide_.setStartValue(highlight_);
    slide_.setEndValue(target);
    slide_.start();
}

bool CategoryPills::eventFilter(QObject* watched, QEvent* event) {
    if (watched == strip_ && event->type() == QEvent::Paint) {
        // At rest the highlight sits on the selected pill wherever the layout put it.
        const QRectF at = slide_.state() == QAbstractAnimation::Running ? highlight_ : highlightTarget();
        if (at.isNull()) return QScrollArea::eventFilter(watched, event);
        // Remembered as the starting point of the next slide.
        highlight_ = at;
        QPainter painter(strip_);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(at, at.height() / 2, at.height() / 2);
        painter.fillPath(path, Qt::white);
    }
    // Passing the event on lets the scroll area follow the strip's size changes and lets the strip
    // paint normally. The child pills are painted after it, so their titles land on top of the
    // highlight.
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace tovra
