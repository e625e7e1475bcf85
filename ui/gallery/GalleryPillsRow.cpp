#include "ui/gallery/GalleryPillsRow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include "ui/chrome/Theme.h"
#include "ui/gallery/GalleryState.h"
#include "ui/gallery/GalleryWidgets.h"
#include "ui/gallery/ScrollEdgeFade.h"

namespace tovra {

namespace {

bool samePills(const std::vector<GalleryPill>& a, const std::vector<GalleryPill>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const GalleryPill& x, const GalleryPill& y) {
        return x.kind == y.kind && x.title == y.title && x.count == y.count && x.isOn == y.isOn &&
               x.selection == y.selection;
    });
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

GalleryPillsRow::GalleryPillsRow(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    row_ = new QWidget;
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
    setFixedHeight(nameField_->height() + 2);
    ScrollEdgeFade::apply(*this);
    scrollSidewaysOnWheel(*this);

    connect(newButton_, &QAbstractButton::clicked, this, &GalleryPillsRow::newCollectionRequested);
    connect(nameField_, &QLineEdit::textEdited, this, &GalleryPillsRow::nameEdited);
    connect(nameField_, &QLineEdit::returnPressed, this, &GalleryPillsRow::nameCommitted);
}

void GalleryPillsRow::setPills(std::vector<GalleryPill> pills) {
    if (samePills(pills, pills_)) return;
    pills_ = std::move(pills);
    // Out of the row at once; deleted later, as one of them may be running its own click.
    for (GalleryPillButton* button : buttons_) {
        layout_->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    buttons_.clear();
    int at = 0;
    for (const GalleryPill& pill : pills_) {
        auto* button = new GalleryPillButton(pill, row_);
        const GallerySelection selection = pill.selection;
        connect(button, &QAbstractButton::clicked, this, [this, selection] { emit chosen(selection); });
        if (pill.kind == GalleryPill::Kind::collection) {
            const qint64 id = selection.collectionID().value_or(0);
            connect(button, &GalleryPillButton::deleteRequested, this, [this, id] { emit collectionDeleteRequested(id); });
            connect(button, &GalleryPillButton::dropped, this,
                    [this, id](std::vector<qint64> clipIDs) { emit clipsDropped(std::move(clipIDs), id); });
        }
        layout_->insertWidget(at++, button);
        buttons_.push_back(button);
    }
    row_->adjustSize();
}

void GalleryPillsRow::setAdding(bool adding, const QString& name) {
    newButton_->setVisible(!adding);
    nameField_->setVisible(adding);
    if (nameField_->text() != name) nameField_->setText(name);
    row_->adjustSize();
    if (adding) ensureWidgetVisible(nameField_, 0, 0);
}

}  // namespace tovra
