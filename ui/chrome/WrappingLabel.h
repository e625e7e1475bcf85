#pragma once
#include <QTextEdit>

#include <map>
#include <optional>

namespace tovra {

// A label for text that may hold a word wider than its column (an address, a run of base64): it
// wraps at word boundaries and breaks a word only where that word alone is wider than a line,
// so it never asks for more width than it is given and its height follows its width. Plain
// text, read-only, on a clear background; selectable with the mouse and keys when asked (what
// is copied is the text itself). Main thread only.
class WrappingLabel final : public QTextEdit {
public:
    WrappingLabel(const QString& text, const QFont& font, const QColor& color, Qt::Alignment alignment,
                  bool selectable, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return toPlainText(); }
    // Room around the text, inside the label.
    void setPadding(const QMargins& padding);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The height of the text laid out `width` wide, padding included.
    int heightAt(int width) const;
    // What the measures depend on changed: they are laid out again when next asked.
    void forgetMeasures();

    QMargins padding_;
    // A layout asks for the same few widths many times, and each answer lays the whole text
    // out in a copy of the document: the answers are kept until the text, font or padding
    // changes.
    mutable std::map<int, int> heights_;
    mutable std::optional<int> idealWidth_;
};

}  // namespace tovra
