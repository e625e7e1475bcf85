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
    for (const QChar c : host) {
        if (!numeric.contains(c)) return false;
    }
    return !host.isEmpty();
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
    link.setFragment(QString());
    if (!link.isValid()) return std::nullopt;
    return link;
}

}  // namespace tovra::HostPolicy
