#include "ui/clip/PreparedText.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

#include "text/TextContent.h"

namespace tovra {
namespace {

// Characters (UTF-16 units) of valid UTF-8: one per lead byte, two for a four-byte sequence.
qsizetype utf16Length(const std::string& utf8) {
    qsizetype length = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++length;
        if (byte >= 0xF0) ++length;
    }
    return length;
}

// The text with each user-perceived character kept to its first code points, as previews keep
// them; absent when no character is longer. Laying out one character costs the square of its
// length: a letter under thousands of stacked marks would take a text view seconds.
std::optional<QString> withShortCharacters(QStringView text) {
    const auto longest = static_cast<qsizetype>(maxClusterCodePoints);
    // Nothing extends a character in ASCII: a longer one has that many non-ASCII UTF-16 units
    // in a row after its first code point, and most texts are done at this look.
    qsizetype run = 0, longestRun = 0;
    for (const QChar c : text) {
        run = c.unicode() < 0x80 ? 0 : run + 1;
        longestRun = std::max(longestRun, run);
    }
    if (longestRun < longest) return std::nullopt;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    QString out;
    out.reserve(text.size());
    bool shortened = false;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = clusters.toNextBoundary();
        if (end < 0) end = text.size();
        qsizetype kept = start;
        for (qsizetype points = 0; kept < end && points < longest; ++points) {
            kept += text[kept].isHighSurrogate() && kept + 1 < end && text[kept + 1].isLowSurrogate() ? 2 : 1;
        }
        shortened = shortened || kept < end;
        out += text.sliced(start, kept - start);
        start = end;
    }
    if (!shortened) return std::nullopt;
    return out;
}

}  // namespace

PreparedText PreparedText::from(QStringView full, Limits limits) {
    if (const std::optional<QString> shortened = withShortCharacters(full)) return from(*shortened, limits);
    PreparedText out;
    out.totalCharacters = full.size();
    QString& text = out.text;
    text.reserve(std::min(full.size(), limits.maxCharacters) + 64);
    // Where a soft break may go: after the last space in this many characters before the limit.
    const qsizetype lookBack = std::max<qsizetype>(1, limits.maxBlockLength / 5);
    int block = 0;
    qsizetype lineStart = 0;  // in `text`
    qsizetype i = 0;
    const qsizetype n = full.size();
    while (i < n) {
        if (i >= limits.maxCharacters) break;
        const QChar c = full[i];
        if (c == u'\r' || c == u'\n') {
            const qsizetype next = i + (c == u'\r' && i + 1 < n && full[i + 1] == u'\n' ? 2 : 1);
            if (next < n && block + 1 >= limits.maxBlocks) break;
            text += u'\n';
            ++block;
            lineStart = text.size();
            i = next;
            continue;
        }
        if (text.size() - lineStart >= limits.maxBlockLength) {
            if (block + 1 >= limits.maxBlocks) break;
            qsizetype at = text.size();
            for (qsizetype j = text.size(); j > text.size() - lookBack && j > lineStart + 1; --j) {
                if (text[j - 1].isSpace()) {
                    at = j;
                    break;
                }
            }
            if (at == text.size() && text.back().isHighSurrogate()) --at;
            text.insert(at, u'\n');
            out.continuations.push_back(++block);
            lineStart = at + 1;
            continue;
        }
        text += c;
        ++i;
    }
    out.shownCharacters = i;
    out.cut = i < n;
    if (out.cut && !text.isEmpty() && text.back().isHighSurrogate()) {
        text.chop(1);
        --out.shownCharacters;
    }
    return out;
}

PreparedText PreparedText::fromUtf8(const std::string& full) {
    const Limits limits;
    // A UTF-8 character of one UTF-16 unit takes at most three bytes, and CR LF two for one
    // shown character: this much of the text is all the limits can show.
    std::size_t prefix = std::min(full.size(), static_cast<std::size_t>(limits.maxCharacters) * 3 + 4);
    while (prefix < full.size() && (static_cast<unsigned char>(full[prefix]) & 0xC0) == 0x80) --prefix;
    PreparedText prepared = from(QString::fromUtf8(full.data(), static_cast<qsizetype>(prefix)), limits);
    if (prefix < full.size()) {
        prepared.cut = true;
        prepared.totalCharacters = utf16Length(full);
    }
    return prepared;
}

QString PreparedText::plain() const {
    if (continuations.empty()) return text;
    QString out;
    out.reserve(text.size());
    std::size_t next = 0;  // the next continuation to meet
    int block = 0;
    for (const QChar c : text) {
        if (c != u'\n') {
            out += c;
            continue;
        }
        ++block;
        if (next < continuations.size() && continuations[next] == block) {
            ++next;
            continue;
        }
        out += c;
    }
    return out;
}

QString PreparedText::cutNote() const {
    if (!cut) return {};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return QStringLiteral("Showing the first %1 of %2 characters. Copy takes the whole text.")
        .arg(english.toString(static_cast<qlonglong>(shownCharacters)), english.toString(static_cast<qlonglong>(totalCharacters)));
}

}  // namespace tovra
