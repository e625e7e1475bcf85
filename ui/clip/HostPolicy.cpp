/*
 * Decides which https links the program may contact and builds the addresses it fetches for them.
 * Both builders parse the link strictly and pass it through allowsUrl, which checks validity,
 * scheme and credentials before the host check sees the encoded host. The default check works on
 * the text of the name alone, without a lookup.
 */
#include "ui/clip/HostPolicy.h"

#include <QHostAddress>

namespace tovra::HostPolicy {
namespace {

bool isAddressLiteral(QString host) {
    if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
    QHostAddress address;
    if (address.setAddress(host)) return true;
    // Forms QHostAddress does not take but resolvers do: only digits, dots, colons, hex.
    static const QString numeric = QStringLiteral("0123456789.:");
    bool allNumeric = !host.isEmpty();
    for (const QChar c : host) {
        if (!numeric.contains(c)) allNumeric = false;
    }
    if (allNumeric) return true;
    // inet_aton reads every label as a number in decimal, octal or hex ("0x7f.1" is
    // 127.0.0.1); no top-level domain is numeric, so a numeric last label means an address.
    QString last = host.endsWith('.') ? host.chopped(1) : host;
    // "a.0x1F." gives "0x1f"; without a dot, lastIndexOf returns -1 and mid(0) keeps the whole
    // name.
    last = last.mid(last.lastIndexOf('.') + 1).toLower();
    const bool hex = last.startsWith(QStringLiteral("0x"));
    if (hex) last = last.mid(2);
    // A bare "0x" counts as a number, an empty label does not.
    if (last.isEmpty()) return hex;
    for (const QChar c : last) {
        if (!c.isDigit() && !(hex && c >= 'a' && c <= 'f')) return false;
    }
    return true;
}

}  // namespace

bool allowsHost(const QString& rawHost) {
    if (rawHost.isEmpty()) return false;
    if (isAddressLiteral(rawHost)) return false;
    QString host = rawHost.toLower();
    if (host.endsWith('.')) host.chop(1);
    if (!host.contains('.')) return false;
    if (host.endsWith(QStringLiteral(".local")) || host.endsWith(QStringLiteral(".localhost"))) return false;
    return !isAddressLiteral(host);
}

bool allowsUrl(const QUrl& url, UserInfo userInfo, const HostCheck& hostCheck) {
    if (!url.isValid() || url.scheme() != QStringLiteral("https")) return false;
    if (userInfo == UserInfo::refused && (!url.userName().isEmpty() || !url.password().isEmpty())) return false;
    return hostCheck(url.host(QUrl::FullyEncoded));
}

std::optional<QUrl> faviconUrl(const QString& linkText, const HostCheck& hostCheck) {
    const QUrl link(linkText, QUrl::StrictMode);
    // Credentials never reach the icon address, which copies only the host.
    if (!allowsUrl(link, UserInfo::allowed, hostCheck)) return std::nullopt;
    QUrl icon;
    icon.setScheme(QStringLiteral("https"));
    icon.setHost(link.host(QUrl::FullyEncoded), QUrl::StrictMode);
    icon.setPath(QStringLiteral("/favicon.ico"));
    if (!icon.isValid()) return std::nullopt;
    return icon;
}

std::optional<QUrl> previewUrl(const QString& linkText, const HostCheck& hostCheck) {
    QUrl link(linkText, QUrl::StrictMode);
    if (!allowsUrl(link, UserInfo::refused, hostCheck)) return std::nullopt;
    // A null string removes the "#" as well; an empty, non-null one would leave it.
    link.setFragment(QString());
    if (!link.isValid()) return std::nullopt;
    return link;
}

}  // namespace tovra::HostPolicy
