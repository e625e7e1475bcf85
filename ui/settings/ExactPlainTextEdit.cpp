#include "ui/settings/ExactPlainTextEdit.h"

#include <QMimeData>
#include <QTextDocument>

#include <algorithm>

namespace tovra {
namespace {

constexpr char16_t paragraphBreak = 0x2029;  // how the document holds every break

// The line breaks of `text` as the document turns them into paragraph breaks, in order.
std::deque<QString> breaksOf(const QString& text) {
    std::deque<QString> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            out.emplace_back(QStringLiteral("\r\n"));
            ++i;
        } else if (c == u'\r' || c == u'\n' || c == paragraphBreak || c == 0xFDD0 || c == 0xFDD1) {
            out.emplace_back(QChar(c));
        }
    }
    return out;
}

qsizetype breaksIn(QStringView text) { return std::count(text.begin(), text.end(), QChar(paragraphBreak)); }

// Longer runs without a space make the word-boundary line breaking slow.
constexpr qsizetype longestWrappedRun = 2000;

bool hasLongRun(QStringView text) {
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > longestWrappedRun) return true;
    }
    return false;
}

}  // namespace

ExactPlainTextEdit::ExactPlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        follow();
        fitWrapTo(raw_);
    });
}

QString ExactPlainTextEdit::exactText() const {
    follow();
    QString out;
    out.reserve(raw_.size());
    std::size_t next = 0;
    for (const QChar c : raw_) {
        if (c == QChar(paragraphBreak) && next < breaks_.size()) {
            out += breaks_[next++];
        } else {
            out += c;
        }
    }
    return out;
}

void ExactPlainTextEdit::fitWrapTo(QStringView text, QStringView more) {
    const QTextOption::WrapMode mode = hasLongRun(text) || hasLongRun(more) ? QTextOption::WrapAnywhere
                                                                            : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode) setWordWrapMode(mode);
}

void ExactPlainTextEdit::setExactText(const QString& text) {
    fitWrapTo(text);
    pending_ = breaksOf(text);
    setPlainText(text);
    pending_.clear();
}

void ExactPlainTextEdit::insertFromMimeData(const QMimeData* source) {
    // Before the insertion lays the text out; the run may also join what stands around it.
    if (source) fitWrapTo(raw_, source->text());
    pending_ = source ? breaksOf(source->text()) : std::deque<QString>{};
    QPlainTextEdit::insertFromMimeData(source);
    pending_.clear();
}

void ExactPlainTextEdit::follow() const {
    const QString now = document()->toRawText();
    if (now == raw_) return;
    // Whatever the edit was, it replaced one stretch: what lies between the common start and
    // the common end. Breaks before and after it keep what they stand for.
    const qsizetype shorter = std::min(raw_.size(), now.size());
    qsizetype head = 0;
    while (head < shorter && raw_.at(head) == now.at(head)) ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && raw_.at(raw_.size() - 1 - tail) == now.at(now.size() - 1 - tail)) ++tail;
    const auto first = static_cast<std::size_t>(breaksIn(QStringView(raw_).first(head)));
    const auto removed = static_cast<std::size_t>(breaksIn(QStringView(raw_).sliced(head, raw_.size() - tail - head)));
    const qsizetype added = breaksIn(QStringView(now).sliced(head, now.size() - tail - head));
    std::vector<QString> inserted;
    for (qsizetype i = 0; i < added; ++i) {
        if (pending_.empty()) {
            inserted.emplace_back(QStringLiteral("\n"));
        } else {
            inserted.push_back(pending_.front());
            pending_.pop_front();
        }
    }
    const auto at = breaks_.begin() + static_cast<std::ptrdiff_t>(std::min(first, breaks_.size()));
    const auto end = at + static_cast<std::ptrdiff_t>(std::min(removed, static_cast<std::size_t>(breaks_.end() - at)));
    breaks_.insert(breaks_.erase(at, end), inserted.begin(), inserted.end());
    raw_ = now;
}

}  // namespace tovra
