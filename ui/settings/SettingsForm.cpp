/*
 * Builds the grouped layout of a settings tab: a see-through scroll area stacks sections, and each
 * section puts its rows on a painted card between a header label and a footer caption. Free
 * functions make the labels and small row shapes that callers pass to addRow(). addRow() wraps a
 * row in a holder with its own hairline and records all three in rows_. From then on the section's
 * event filter follows the row's own show and hide calls, mirrors them onto the holder and works
 * out the hairlines again. finish() comes after the last appended section.
 */
#include "ui/settings/SettingsForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/chrome/Theme.h"

namespace tovra {
namespace {

constexpr int kInset = 20;  // the form's standard padding

// Multiplies the current size, so text follows the desktop's font: at 0.85 a 10 pt font becomes
// 8.5 pt. The font must be sized in points, because pointSizeF() returns -1 for one sized in
// pixels.
QFont scaled(QFont font, qreal factor, QFont::Weight weight = QFont::Normal) {
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

}  // namespace

void FormCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
    painter.setBrush(QColor(255, 255, 255, 15));
    // Half a pixel in on each side puts the 1 px outline on whole pixels: in a card 100 wide the
    // left edge runs at x = 0.5 and covers 0 to 1. On the bare rect half of the stroke would be
    // clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Snippet titles, application IDs and error paths come from outside: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(scaled(label->font(), 0.85));
    setCaptionColor(label, Theme::secondaryText());
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QLabel* calloutLabel(const QString& text, QWidget* parent, bool medium) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(scaled(label->font(), 0.95, medium ? QFont::Medium : QFont::Normal));
    return label;
}

void setCaptionColor(QLabel* label, const QColor& color) {
    // Changes a copy of the label's palette, so its other colours stay as they are. WindowText is
    // the role a QLabel draws its text with.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QWidget* toggleWithCaption(QCheckBox* toggle, const QString& caption) {
    Theme::styleCheckBox(*toggle);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(toggle);
    // The caption is made without a parent; the layout gives it and the toggle to the holder,
    // which then owns both.
    layout->addWidget(captionLabel(caption));
    return holder;
}

QHBoxLayout* trailingRow(QWidget* leading, QWidget* trailing) {
    // The layout has no parent yet, so neither widget is reparented until the row is installed,
    // for example by addRow(QLayout*).
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(leading);
    row->addStretch(1);
    row->addWidget(trailing);
    return row;
}

QWidget* leadingRow(QWidget* leading) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(leading);
    // The stretch takes the spare width, which would otherwise go to the widget.
    row->addStretch(1);
    return holder;
}

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    header_ = new QLabel(header, this);
    header_->setFont(scaled(header_->font(), 0.95, QFont::DemiBold));
    header_->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(header_);

    card_ = new FormCard(this);
    cardLayout_ = new QVBoxLayout(card_);
    cardLayout_->setContentsMargins(12, 8, 12, 8);
    cardLayout_->setSpacing(6);
    layout->addWidget(card_);

    footer_ = captionLabel(QString(), this);
    footer_->setContentsMargins(4, 0, 4, 0);
    // Hidden until setFooter() brings text, so an unused footer takes no space or spacing under
    // the card.
    footer_->hide();
    layout->addWidget(footer_);
}

void FormSection::addRow(QWidget* row) {
    // Each row carries the hairline above it and hides with it; only a row with a shown row
    // before it shows its hairline, so a hidden first row leaves no line at the card's top.
    auto* holder = new QWidget(card_);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* line = new QFrame(holder);
    line->setFixedHeight(1);
    // The line is a bare strip one pixel high, not a drawn frame: filling it with the palette's
    // Window colour is what makes it visible.
    line->setAutoFillBackground(true);
    QPalette hairline = line->palette();
    hairline.setColor(QPalette::Window, QColor(255, 255, 255, 18));
    line->setPalette(hairline);
    layout->addWidget(line);
    layout->addWidget(row);
    // A row hidden before it was added sends no event the filter below could catch, so its holder
    // is hidden here. The attribute check is there because isHidden() can also be true for a
    // widget nobody has shown or hidden yet.
    if (row->testAttribute(Qt::WA_WState_ExplicitShowHide) && row->isHidden()) holder->hide();
    row->installEventFilter(this);
    cardLayout_->addWidget(holder);
    rows_.push_back({row, holder, line});
    updateHairlines();
}

// Returns null for a widget that is not a row of this section. For a row added as a layout, pass
// the layout's parentWidget(), the wrapper that addRow() made.
QFrame* FormSection::hairlineAbove(const QWidget* row) const {
    for (const Row& entry : rows_) {
        if (entry.row == row) return entry.line;
    }
    return nullptr;
}

void FormSection::updateHairlines() {
    bool shownBefore = false;
    for (const Row& entry : rows_) {
        // Asks isHidden() and not isVisible(), which is false for every row while the form is off
        // screen. With rows A (hidden), B and C, A is skipped, B gets no line and C gets one.
        if (entry.holder->isHidden()) continue;
        entry.line->setVisible(shownBefore);
        shownBefore = true;
    }
}

bool FormSection::eventFilter(QObject* watched, QEvent* event) {
    // The ToParent events report a change to the row itself. Plain Show and Hide also arrive when
    // an ancestor such as the tab changes, and following those would hide holders whose rows were
    // never hidden.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        for (const Row& entry : rows_) {
            if (entry.row != watched) continue;
            entry.holder->setVisible(event->type() == QEvent::ShowToParent);
            updateHairlines();
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormSection::addRow(QLayout* row) {
    // The wrapper is the row that gets watched. Hiding a single widget inside the layout therefore
    // leaves the row and its hairline in place.
    auto* holder = new QWidget;
    row->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(row);
    addRow(holder);
}

void FormSection::setFooter(const QString& text) {
    footer_->setText(text);
    footer_->setVisible(!text.isEmpty());
}

SettingsForm::SettingsForm(QWidget* parent) : QScrollArea(parent) {
    // The content takes the viewport's width, so captions wrap to it and no sideways scrolling is
    // needed.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No background of its own: the window's backdrop shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    layout_ = new QVBoxLayout(content_);
    layout_->setContentsMargins(kInset, kInset, kInset, kInset);
    layout_->setSpacing(18);
    setWidget(content_);
    // setWidget() turns the content's background filling on; the form must stay see-through.
    content_->setAutoFillBackground(false);
}

FormSection* SettingsForm::addSection(const QString& header) {
    auto* section = new FormSection(header, content_);
    layout_->addWidget(section);
    return section;
}

void SettingsForm::insertSection(int index, FormSection* section) {
    section->setParent(content_);
    // The index counts layout items, and the stretch from finish() is one of them. A negative
    // index places the section after everything, below that stretch.
    layout_->insertWidget(index, section);
}

// The stretch takes the leftover height and keeps a short form's sections together at the top. A
// section appended later would land beneath it.
void SettingsForm::finish() { layout_->addStretch(1); }

}  // namespace tovra
