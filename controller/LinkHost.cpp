#include "controller/LinkHost.h"

#include <QRegularExpression>
#include <QUrl>

#include "detect/SecretDetector.h"

namespace tovra {

QString linkHost(const QString& url) {
    const QUrl parsed(url);
    return parsed.isValid() ? parsed.host(QUrl::FullyEncoded) : QString();
}

std::optional<std::string> unmaskedLinkHost(const Clip& clip, const std::string& url, const SecretDetector& detector) {
    if (clip.kind != ClipKind::link) return std::nullopt;
    const QString text = QString::fromStdString(url);
    const std::string host = linkHost(text).toStdString();
    if (host.empty()) return std::nullopt;
    // The host as written (the parsed one is lower-cased, and a key's pattern may need its
    // capitals): the authority, without the user's name and password.
    static const QRegularExpression authorityEnd(QStringLiteral("[/?#\\s]"));
    const qsizetype slashes = text.indexOf(QStringLiteral("//"));
    QString written = slashes < 0 ? text : text.mid(slashes + 2);
    if (const qsizetype end = written.indexOf(authorityEnd); end >= 0) written.truncate(end);
    written = written.mid(written.lastIndexOf(QLatin1Char('@')) + 1);
    // The secret is normally in the path or the query; one that the host holds on its own
    // (a key as a subdomain) keeps the card at "Website".
    if (!detector.scan(written.toStdString()).empty() || !detector.scan(host).empty()) return std::nullopt;
    return host;
}

}  // namespace tovra
