#pragma once
#include <QLineEdit>
#include <QWidget>

#include "ui/popover/ChoiceMotion.h"

namespace tovra {

class AccessibilityPreferences;
class SymbolButton;

// The popover's search capsule: a magnifying glass, a frameless one-line field ("Search
// clips…") and, while something is typed, a clear button that empties the field and leaves
// the focus where it is. Return does nothing. The outline lights in the accent while the
// field has focus, turning on the snappy spring from wherever it stands (at once under
// Reduce Motion).
class SearchField : public QWidget {
    Q_OBJECT
public:
    explicit SearchField(const AccessibilityPreferences& preferences, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    SymbolButton* clearButton() const { return clear_; }
    QString text() const { return edit_->text(); }
    bool isFocused() const { return edit_->hasFocus(); }
    // How lit the outline is: 0 unfocused, 1 focused; in between while it turns.
    qreal outlineLit() const { return focusLook_.progress(1); }
    bool isOutlineTurning() const { return focusLook_.isMoving(); }
    // The outline `lit` of the way from white at 8 % to the accent at 55 %.
    static QColor outline(qreal lit);

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* edit_;
    SymbolButton* clear_;
    ChoiceMotion focusLook_;
};

}  // namespace tovra
