#include "ui/gallery/GalleryPillsRow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <algorithm>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/SidewaysWheel.h"
#include "ui/chrome/Theme.h"
#include "ui/gallery/GalleryState.h"
#include "ui/gallery/GalleryWidgets.h"
#include "ui/gallery/ScrollEdgeFade.h"

namespace tovra {

namespace {

bool samePill(const GalleryPill& x, const GalleryPill& y) {
    return x.kind == y.kind && x.title == y.title && x.count == y.count && x.isOn == y.isOn && x.selection == y.selection;
}

bool samePills(const std::vector<GalleryPill>& a, const std::vector<GalleryPill>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), samePill);
}

// Whether a button stands for the pill: it keeps its place in the row while one does.
bool standsFor(const GalleryPillButton* button, const GalleryPill& pill) {
    return button->pill().kind == pill.kind && button->pill().selection == pill.selection;
}

// The new-collection name: a capsule with the accent outline around a plain field.
class NameField final : public QLineEdit {
public:
    explicit NameField(QWidget* parent) : QLineEdit(parent) {
        setPlaceholderText(GalleryHeaderText::newCollectionPlaceholder);
        setFont(GalleryPaint::font(13, QFont::Medium));
        setFrame(false);
        setTextMargins(12, 0, 12, 0);
        setFixedSize(96 + 24, QFontMetrics(font()).height() + 14);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        QPalette p = palette();
        p.setColor(QPalette::Base, Qt::transparent);
        p.setColor(QPalette::Text, Theme::primaryText());
        p.setColor(QPalette::PlaceholderText, Theme::tertiaryText());
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor outline = Theme::accent();
            outline.setAlphaF(0.5f);
            GalleryPaint::capsule(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), GalleryPaint::white(0.06),
                                  outline);
        }
        QLineEdit::paintEvent(event);
    }
};

}  // namespace

// The row's widget: draws the chosen pill's highlight under the pills. The highlight follows
// the chosen pill wherever the layout puts it; while sliding it is on its way there from
// where it was.
class GalleryPillsRow::Row final : public QWidget {
public:
    using QWidget::QWidget;
    QPointer<GalleryPillButton> target;
    QRectF from;
    qreal progress = 1;
    bool gradient = false;
    QRectF painted;  // where the highlight was last drawn

    QRectF current() const {
        if (!target) return {};
        const QRectF to = target->geometry();
        if (progress >= 1 || from.isEmpty()) return to;
        const auto lerp = [this](qreal a, qreal b) { return a + (b - a) * progress; };
        return {lerp(from.x(), to.x()), lerp(from.y(), to.y()), lerp(from.width(), to.width()),
                lerp(from.height(), to.height())};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRectF at = current();
        painted = at;
        if (at.isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = at.adjusted(0.5, 0.5, -0.5, -0.5);
        GalleryPaint::capsule(painter, r, gradient ? QBrush(GalleryPaint::accentGradient(r)) : QBrush(Qt::white),
                              Qt::transparent);
    }
};

GalleryPillsRow::GalleryPillsRow(const AccessibilityPreferences& preferences, QWidget* parent)
    : QScrollArea(parent), preferences_(preferences) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    row_ = new Row;
    slide_ = new QVariantAnimation(this);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        row_->progress = value.toReal();
        row_->update();
    });
    row_->setAutoFillBackground(false);
    row_->setAttribute(Qt::WA_TranslucentBackground);
    layout_ = new QHBoxLayout(row_);
    layout_->setContentsMargins(GalleryLayout::pillsLeft, 0, GalleryLayout::pillsRight, 0);
    layout_->setSpacing(GalleryLayout::pillsSpacing);
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    newButton_ = new GalleryCircleButton(GalleryHeaderText::newCollectionSymbol,
                                         GalleryHeaderText::newCollectionHelp, 12, row_);
    nameField_ = new NameField(row_);
    nameField_->hide();
    layout_->addWidget(newButton_);
    layout_->addWidget(nameField_);
    setWidget(row_);
    // The scroll area paints its widget's background unless told otherwise.
    row_->setAutoFillBackground(false);
    // As tall as its tallest item (the circle of the new-collection button).
    setFixedHeight(std::max(nameField_->height(), newButton_->height()));
    ScrollEdgeFade::apply(*this);
    SidewaysWheel::apply(*this);

    connect(newButton_, &QAbstractButton::clicked, this, &GalleryPillsRow::newCollectionRequested);
    connect(nameField_, &QLineEdit::textEdited, this, &GalleryPillsRow::nameEdited);
    connect(nameField_, &QLineEdit::returnPressed, this, &GalleryPillsRow::nameCommitted);
}

void GalleryPillsRow::setPills(std::vector<GalleryPill> pills) {
    if (samePills(pills, pills_)) return;
    pills_ = std::move(pills);
    const bool animate = !preferences_.reduceMotion();
    if (std::equal(buttons_.begin(), buttons_.end(), pills_.begin(), pills_.end(), standsFor)) {
        // The same pills in the same order (a copy changed counts): only the pills that changed
        // update, and the row is not laid out anew from its first pill.
        for (std::size_t i = 0; i < pills_.size(); ++i) {
            if (!samePill(buttons_[i]->pill(), pills_[i])) buttons_[i]->setPill(pills_[i], animate);
        }
        layout_->activate();
        row_->adjustSize();
        placeHighlight();
        return;
    }
    // A pill keeps its button while it stays (same kind, same choice), so a changed count rolls
    // to its new number; pills that go leave the row at once and are deleted later, as one of
    // them may be running its own click.
    std::vector<GalleryPillButton*> old = std::move(buttons_);
    buttons_.clear();
    int at = 0;
    for (const GalleryPill& pill : pills_) {
        const auto kept =
            std::find_if(old.begin(), old.end(), [&pill](const GalleryPillButton* b) { return standsFor(b, pill); });
        GalleryPillButton* button = nullptr;
        if (kept != old.end()) {
            button = *kept;
            old.erase(kept);
            layout_->removeWidget(button);
            button->setPill(pill, animate);
        } else {
            button = new GalleryPillButton(pill, row_);
            const GallerySelection selection = pill.selection;
            connect(button, &QAbstractButton::clicked, this, [this, selection] { emit chosen(selection); });
            if (pill.kind == GalleryPill::Kind::collection) {
                const qint64 id = selection.collectionID().value_or(0);
                connect(button, &GalleryPillButton::deleteRequested, this,
                        [this, id] { emit collectionDeleteRequested(id); });
                connect(button, &GalleryPillButton::dropped, this,
                        [this, id](std::vector<qint64> clipIDs) { emit clipsDropped(std::move(clipIDs), id); });
            }
        }
        layout_->insertWidget(at++, button);
        button->show();
        buttons_.push_back(button);
    }
    for (GalleryPillButton* button : old) {
        layout_->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    layout_->activate();
    row_->adjustSize();
    placeHighlight();
}

QRectF GalleryPillsRow::highlight() const { return row_->current(); }

bool GalleryPillsRow::sliding() const { return slide_->state() == QAbstractAnimation::Running; }

bool GalleryPillsRow::countsRolling() const {
    return std::any_of(buttons_.begin(), buttons_.end(), [](const GalleryPillButton* b) { return b->countRolling(); });
}

void GalleryPillsRow::placeHighlight() {
    const auto on = std::find_if(buttons_.begin(), buttons_.end(), [](GalleryPillButton* b) { return b->pill().isOn; });
    GalleryPillButton* const chosen = on == buttons_.end() ? nullptr : *on;
    // The same pill still on (a count changed): the highlight stays with it, mid-slide or not,
    // and only where it was and where it is now is drawn again, not the whole row of pills.
    if (chosen && chosen == row_->target) {
        const QRectF now = row_->current();
        if (now != row_->painted) row_->update((now | row_->painted).toAlignedRect().adjusted(-1, -1, 1, 1));
        return;
    }
    const QRectF from = row_->current();
    slide_->stop();
    row_->target = on == buttons_.end() ? nullptr : *on;
    row_->from = from;
    row_->progress = 1;
    if (row_->target) row_->gradient = row_->target->pill().gradient;
    row_->update();
    if (!row_->target || from.isEmpty() || preferences_.reduceMotion()) return;
    row_->progress = 0;
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    Motion::snappy().apply(*slide_, preferences_);
    slide_->start();
}

void GalleryPillsRow::setAdding(bool adding, const QString& name) {
    newButton_->setVisible(!adding);
    nameField_->setVisible(adding);
    if (nameField_->text() != name) nameField_->setText(name);
    row_->adjustSize();
    if (adding) ensureWidgetVisible(nameField_, 0, 0);
}

}  // namespace tovra
