#include "ui/clip/PageMetadata.h"

#include <QRegularExpression>

namespace tovra {
namespace {

QString decodeEntities(const QString& text) {
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]+);"));
    QString out;
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        QString replacement = m.captured(0);
        if (name.startsWith('#')) {
            bool ok = false;
            const uint code = (name.size() > 1 && (name[1] == 'x' || name[1] == 'X')) ? name.mid(2).toUInt(&ok, 16)
                                                                                      : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t c = code;
                replacement = QString::fromUcs4(&c, 1);
            }
        } else if (name == QLatin1String("amp")) {
            replacement = QStringLiteral("&");
        } else if (name == QLatin1String("lt")) {
            replacement = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            replacement = QStringLiteral(">");
        } else if (name == QLatin1String("quot")) {
            replacement = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            replacement = QStringLiteral("'");
        } else if (name == QLatin1String("nbsp")) {
            replacement = QStringLiteral(" ");
        }
        out += replacement;
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

// Control characters and the marks that reorder text are the page's, not its title's: a title
// with a right-to-left override would show "exe.evil" as "live.exe".
bool isHiddenControl(QChar c) {
    const char16_t u = c.unicode();
    return c.category() == QChar::Other_Control || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
           u == 0x200E || u == 0x200F || u == 0x061C;
}

QString clean(const QString& text) {
    const QString decoded = decodeEntities(text);
    QString shown;
    shown.reserve(decoded.size());
    // White space among the controls (tabs, line breaks) still parts words.
    for (const QChar c : decoded)
        if (!isHiddenControl(c) || c.isSpace()) shown += c;
    return shown.simplified();
}

// A title is shown whole, wrapped, in the inspector: a page's title of a megabyte without a
// space would take the UI thread that long to lay out. No real title is longer.
constexpr qsizetype maxTitleLength = 300;

QString shortTitle(QString title) {
    if (title.size() <= maxTitleLength) return title;
    qsizetype cut = maxTitleLength;
    if (title.at(cut - 1).isHighSurrogate()) --cut;
    title.truncate(cut);
    return title + QChar(0x2026);
}

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Whether a tag named `name` (ASCII, lower case) opens at `at` (the '<'): the name in any
// case, then no further word character.
bool opensTag(QStringView text, qsizetype at, QStringView name) {
    const qsizetype end = at + 1 + name.size();
    if (end > text.size() || !text.sliced(at + 1, name.size()).startsWith(name, Qt::CaseInsensitive)) return false;
    return end == text.size() || !isWordCharacter(text[end]);
}

// The attributes of one tag's inside (between its name and its '>') that carry a value, by
// lower-cased name; the first of a name counts. One pass over the inside.
struct Attributes {
    std::optional<QStringView> property, name, content;

    explicit Attributes(QStringView inside) {
        const qsizetype n = inside.size();
        qsizetype i = 0;
        while (i < n) {
            while (i < n && (inside[i].isSpace() || inside[i] == u'/')) ++i;
            const qsizetype nameStart = i;
            while (i < n && !inside[i].isSpace() && inside[i] != u'=' && inside[i] != u'/') ++i;
            const QStringView attribute = inside.sliced(nameStart, i - nameStart);
            while (i < n && inside[i].isSpace()) ++i;
            if (i >= n || inside[i] != u'=') {
                if (attribute.isEmpty() && i < n) ++i;  // a stray character
                continue;
            }
            ++i;
            while (i < n && inside[i].isSpace()) ++i;
            if (i >= n) return;
            QStringView value;
            if (inside[i] == u'"' || inside[i] == u'\'') {
                const qsizetype close = inside.indexOf(inside[i], i + 1);
                if (close < 0) return;  // a quote left open: nothing after it is readable
                value = inside.sliced(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !inside[i].isSpace() && inside[i] != u'"' && inside[i] != u'\'') ++i;
                value = inside.sliced(valueStart, i - valueStart);
            }
            keep(attribute, value);
        }
    }

private:
    void keep(QStringView attribute, QStringView value) {
        const auto is = [&](const char16_t* wanted) { return attribute.compare(QStringView(wanted), Qt::CaseInsensitive) == 0; };
        if (!property && is(u"property")) property = value;
        else if (!name && is(u"name")) name = value;
        else if (!content && is(u"content")) content = value;
    }
};

// Asks `stop` once every so many characters of progress, so a parse that is called off
// ends soon without asking on every tag.
class Progress {
public:
    explicit Progress(const PageMetadata::Stop& stop) : stop_(stop) {}
    bool stopped(qsizetype at) {
        if (!stop_ || at - asked_ < stride) return false;
        asked_ = at;
        return stop_();
    }

private:
    static constexpr qsizetype stride = 16 * 1024;
    const PageMetadata::Stop& stop_;
    qsizetype asked_ = 0;
};

// The text of the first <title> element, or nothing; nullopt in `stopped` when called off.
std::optional<QString> titleText(QStringView text, const PageMetadata::Stop& stop, bool& stopped) {
    Progress progress(stop);
    qsizetype i = 0;
    while ((i = text.indexOf(u'<', i)) >= 0) {
        if (progress.stopped(i)) return stopped = true, std::nullopt;
        if (!opensTag(text, i, u"title")) {
            ++i;
            continue;
        }
        // The first opening decides: a closing that none follows, no later one finds either.
        const qsizetype open = text.indexOf(u'>', i);
        if (open < 0) return std::nullopt;
        qsizetype close = open + 1;
        while ((close = text.indexOf(u"</title", close, Qt::CaseInsensitive)) >= 0) {
            if (progress.stopped(close)) return stopped = true, std::nullopt;
            qsizetype after = close + 7;
            while (after < text.size() && text[after].isSpace()) ++after;
            if (after < text.size() && text[after] == u'>') return text.sliced(open + 1, close - open - 1).toString();
            close = after;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PageMetadata> PageMetadata::parse(const QByteArray& html, const QUrl& page, const Stop& stop) {
    const QString text = QString::fromUtf8(html);
    const QStringView view(text);
    PageMetadata out;
    std::optional<QString> ogTitle;
    std::optional<QString> ogImage;
    // Each <meta> tag is read once, from its name to its '>', then the scan goes on after it.
    Progress progress(stop);
    qsizetype i = 0;
    while ((!ogTitle || !ogImage) && (i = view.indexOf(u'<', i)) >= 0) {
        if (progress.stopped(i)) return std::nullopt;
        if (!opensTag(view, i, u"meta")) {
            ++i;
            continue;
        }
        const qsizetype inside = i + 5;
        const qsizetype close = view.indexOf(u'>', inside);
        if (close < 0) break;  // no later tag closes either
        const Attributes attributes(view.sliced(inside, close - inside));
        i = close + 1;
        if (!attributes.content) continue;
        const QString key = attributes.property.value_or(attributes.name.value_or(QStringView())).toString().toLower();
        if (key == QLatin1String("og:title") && !ogTitle) ogTitle = clean(attributes.content->toString());
        if ((key == QLatin1String("og:image") || key == QLatin1String("og:image:url")) && !ogImage) {
            ogImage = decodeEntities(attributes.content->toString().trimmed());
        }
    }
    if (ogTitle && !ogTitle->isEmpty()) {
        out.title = shortTitle(*ogTitle);
    } else {
        bool stopped = false;
        const std::optional<QString> title = titleText(view, stop, stopped);
        if (stopped) return std::nullopt;
        if (title && !clean(*title).isEmpty()) out.title = shortTitle(clean(*title));
    }
    if (ogImage && !ogImage->isEmpty()) {
        const QUrl resolved = page.resolved(QUrl(*ogImage));
        if (resolved.isValid()) out.image = resolved;
    }
    return out;
}

}  // namespace tovra
