#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tovra {

// The parts of a page a link preview shows: og:title, else <title>; og:image resolved
// against the page's address. Pure; any thread.
struct PageMetadata {
    std::optional<QString> title;
    std::optional<QUrl> image;

    static PageMetadata parse(const QByteArray& html, const QUrl& page);
};

}  // namespace tovra
