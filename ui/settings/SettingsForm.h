#pragma once
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QString>

#include <vector>

class QCheckBox;
class QVBoxLayout;
class QHBoxLayout;

namespace tovra {

// The rounded card a section's rows sit on.
class FormCard : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The grouped form every settings tab uses: sections stacked in a scroll area that draws no
// background of its own, each with a plain header, its rows on a rounded card and an
// optional caption footer.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header, QWidget* parent = nullptr);

    // Appends a row (a widget or a layout) to the card; rows are separated by hairlines.
    void addRow(QWidget* row);
    void addRow(QLayout* row);
    // The caption under the card.
    void setFooter(const QString& text);
    QLabel* footer() const { return footer_; }
    QLabel* header() const { return header_; }
    // The hairline drawn above `row` (shown only when a shown row precedes it).
    QFrame* hairlineAbove(const QWidget* row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QWidget* row;
        QWidget* holder;
        QFrame* line;
    };
    void updateHairlines();

    QLabel* header_;
    QFrame* card_;
    QVBoxLayout* cardLayout_;
    QLabel* footer_;
    std::vector<Row> rows_;
};

class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);
    // Appends a section in order.
    FormSection* addSection(const QString& header);
    // Inserts a section at `index` (for sections that come and go).
    void insertSection(int index, FormSection* section);
    void finish();  // adds the trailing stretch

private:
    QWidget* content_;
    QVBoxLayout* layout_;
};

// Label styles of the forms: caption (small, secondary colour), callout (body size) and
// an outcome message in a given colour. Captions wrap.
QLabel* captionLabel(const QString& text, QWidget* parent = nullptr);
QLabel* calloutLabel(const QString& text, QWidget* parent = nullptr, bool medium = false);
void setCaptionColor(QLabel* label, const QColor& color);
// A toggle with its caption right under it, as one row. More lines (an outcome message) go
// into the holder's vertical layout.
QWidget* toggleWithCaption(QCheckBox* toggle, const QString& caption);
// A row of one widget on the left, flexible space, and `trailing` on the right.
QHBoxLayout* trailingRow(QWidget* leading, QWidget* trailing);
// A row holding `leading` at its natural size on the left.
QWidget* leadingRow(QWidget* leading);

}  // namespace tovra
