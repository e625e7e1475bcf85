#pragma once
#include <QPlainTextEdit>
#include <QString>

#include <deque>
#include <vector>

class QMimeData;

namespace tovra {

// A plain-text editor whose text reads back exactly as it was typed, pasted or set.
// QPlainTextEdit::toPlainText() turns a no-break space into a space and a line separator
// (U+2028) into a line feed, and the document cannot hold a carriage return at all (a CR or
// CR LF starts a new paragraph). Here the first two read back as they are, and each
// paragraph break reads back as the line break it was made from; a break made with Return
// reads as a line feed. Main thread only.
class ExactPlainTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ExactPlainTextEdit(QWidget* parent = nullptr);

    QString exactText() const;
    void setExactText(const QString& text);

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Qt breaks a line without a break opportunity in time that grows with the square of its
    // length (seconds for a pasted token of 200,000 characters): while the text holds such a
    // run, lines wrap anywhere, as that run would anyway.
    void fitWrapTo(QStringView text, QStringView more = {});
    // Brings the breaks up to date with the document (idempotent; also called by readers
    // that run inside a change, before the document's own signal reached us).
    void follow() const;

    mutable QString raw_;                  // the document's text at the last follow()
    mutable std::vector<QString> breaks_;  // what each paragraph break of raw_ stands for
    mutable std::deque<QString> pending_;  // the breaks of a text being inserted, in order
};

}  // namespace tovra
