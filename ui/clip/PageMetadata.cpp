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

QString clean(const QString& text) { return decodeEntities(text).simplified(); }

// The value of one attribute inside a tag's text, quoted or bare.
std::optional<QString> attribute(const QString& tag, const QString& name) {
    const QRegularExpression re(
        QStringLiteral(R"re((?:^|\s)%1\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re").arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(tag);
    if (!m.hasMatch()) return std::nullopt;
    for (int i = 1; i <= 3; ++i) {
        if (m.capturedStart(i) >= 0) return m.captured(i);
    }
    return std::nullopt;
}

}  // namespace

PageMetadata PageMetadata::parse(const QByteArray& html, const QUrl& page) {
    const QString text = QString::fromUtf8(html);
    PageMetadata out;
    std::optional<QString> ogTitle;
    std::optional<QString> ogImage;
    static const QRegularExpression meta(QStringLiteral(R"(<meta\b([^>]*)>)"), QRegularExpression::CaseInsensitiveOption);
    auto it = meta.globalMatch(text);
    while (it.hasNext() && (!ogTitle || !ogImage)) {
        const QString tag = it.next().captured(1);
        const auto key = attribute(tag, QStringLiteral("property")).value_or(attribute(tag, QStringLiteral("name")).value_or(QString()));
        const auto content = attribute(tag, QStringLiteral("content"));
        if (!content) continue;
        const QString lowered = key.toLower();
        if (lowered == QLatin1String("og:title") && !ogTitle) ogTitle = clean(*content);
        if ((lowered == QLatin1String("og:image") || lowered == QLatin1String("og:image:url")) && !ogImage) {
            ogImage = decodeEntities(content->trimmed());
        }
    }
    if (ogTitle && !ogTitle->isEmpty()) {
        out.title = ogTitle;
    } else {
        static const QRegularExpression title(QStringLiteral(R"(<title\b[^>]*>(.*?)</title\s*>)"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
        const auto m = title.match(text);
        if (m.hasMatch() && !clean(m.captured(1)).isEmpty()) out.title = clean(m.captured(1));
    }
    if (ogImage && !ogImage->isEmpty()) {
        const QUrl resolved = page.resolved(QUrl(*ogImage));
        if (resolved.isValid()) out.image = resolved;
    }
    return out;
}

}  // namespace tovra
