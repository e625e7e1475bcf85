#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tovra {

// The parts of a page a link preview shows: og:title, else <title>; og:image resolved
// against the page's address. Pure; any thread.
struct PageMetadata {
    std::optional<QString> title;
    std::optional<QUrl> image;

    // Asked now and then while a parse runs; true abandons it (the loader was cancelled, the
    // fetch's time is up).
    using Stop = std::function<bool()>;

    // One pass over the page, in time linear in its size whatever its markup: nothing when
    // `stop` answered true on the way.
    static std::optional<PageMetadata> parse(const QByteArray& html, const QUrl& page, const Stop& stop = {});
};

}  // namespace tovra
