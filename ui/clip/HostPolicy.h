#pragma once
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tovra {

// Which web addresses the program may contact on its own (website icons, link previews and
// their images). Pure functions; any thread.
namespace HostPolicy {

// A host is refused when it has no dot, ends in ".local" or ".localhost" (one trailing dot
// removed first, compared case-insensitively), or is an address literal of any form.
bool allowsHost(const QString& host);

// Decides on a host; allowsHost unless a test reaches its loopback server.
using HostCheck = std::function<bool(const QString&)>;

// A https URL with a permitted host; for link previews also without user name or password.
enum class UserInfo { allowed, refused };
bool allowsUrl(const QUrl& url, UserInfo userInfo, const HostCheck& hostCheck = allowsHost);

// The icon address for a link text: https://<host>/favicon.ico (no port, path, query or
// fragment of the link), or nothing when the text is not an acceptable https link.
std::optional<QUrl> faviconUrl(const QString& linkText, const HostCheck& hostCheck = allowsHost);

// The normalised address of a link preview (fragment removed), or nothing when refused.
std::optional<QUrl> previewUrl(const QString& linkText, const HostCheck& hostCheck = allowsHost);

}  // namespace HostPolicy
}  // namespace tovra
